// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/adpcm_encoder.h"

namespace {

double squared(double v)
{
    return v * v;
}

}  // namespace

std::vector<uint8_t> adpcm_encode(AdpcmChannel& channel, const int16_t* samples, size_t count)
{
    std::vector<uint8_t> out(count / 2, 0);
    for (size_t i = 0; i < count; i++) {
        // Each code judged with the best code after it: one sample of look-
        // ahead keeps the step size from lagging behind the signal.
        unsigned best = 0;
        double best_cost = -1;
        AdpcmChannel best_state = channel;
        for (unsigned code = 0; code < 16; code++) {
            AdpcmChannel trial = channel;
            double cost = squared(adpcm_decode_code(trial, AdpcmModel::chip, code) - samples[i]);
            if (i + 1 < count) {
                double next_best = -1;
                for (unsigned next = 0; next < 16; next++) {
                    AdpcmChannel after = trial;
                    const double e = squared(adpcm_decode_code(after, AdpcmModel::chip, next) - samples[i + 1]);
                    if (next_best < 0 || e < next_best)
                        next_best = e;
                }
                cost += next_best;
            }
            if (best_cost < 0 || cost < best_cost) {
                best_cost = cost;
                best = code;
                best_state = trial;
            }
        }
        channel = best_state;
        out[i / 2] |= static_cast<uint8_t>(i % 2 ? best << 4 : best);
    }
    return out;
}
