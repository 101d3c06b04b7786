// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/adpcm_encoder.h"

namespace {

double squared(double v)
{
    return v * v;
}

// The codes worth trying from a state towards a target sample: the
// magnitudes around the one whose change comes nearest, in the target's
// direction, and the smallest change the other way. Returns how many.
int candidates(const AdpcmChannel& state, int target, unsigned* out)
{
    const int step = adpcm_step(AdpcmModel::chip, state.index);
    const int want = target / 2 - state.predictor;  // output is 2 x predictor
    const unsigned sign = want < 0 ? 8u : 0u;
    const int size = want < 0 ? -want : want;
    int m = (size + step / 2) / step - 1;
    m = m < 0 ? 0 : (m > 7 ? 7 : m);
    int n = 0;
    for (int k = m - 1; k <= m + 1; k++)
        if (k >= 0 && k <= 7)
            out[n++] = sign | static_cast<unsigned>(k);
    if (m <= 1)
        out[n++] = sign ^ 8u;
    return n;
}

}  // namespace

std::vector<uint8_t> adpcm_encode(AdpcmChannel& channel, const int16_t* samples, size_t count)
{
    std::vector<uint8_t> out(count / 2, 0);
    for (size_t i = 0; i < count; i++) {
        // Each code judged with the best code after it: one sample of look-
        // ahead keeps the step size from lagging behind the signal.
        unsigned codes[4];
        const int n = candidates(channel, samples[i], codes);
        unsigned best = codes[0];
        double best_cost = -1;
        AdpcmChannel best_state = channel;
        for (int c = 0; c < n; c++) {
            AdpcmChannel trial = channel;
            double cost = squared(adpcm_decode_code(trial, AdpcmModel::chip, codes[c]) - samples[i]);
            if (i + 1 < count) {
                unsigned next_codes[4];
                const int next_n = candidates(trial, samples[i + 1], next_codes);
                double next_best = -1;
                for (int k = 0; k < next_n; k++) {
                    AdpcmChannel after = trial;
                    const double e =
                        squared(adpcm_decode_code(after, AdpcmModel::chip, next_codes[k]) - samples[i + 1]);
                    if (next_best < 0 || e < next_best)
                        next_best = e;
                }
                cost += next_best;
            }
            if (best_cost < 0 || cost < best_cost) {
                best_cost = cost;
                best = codes[c];
                best_state = trial;
            }
        }
        channel = best_state;
        out[i / 2] |= static_cast<uint8_t>(i % 2 ? best << 4 : best);
    }
    return out;
}
