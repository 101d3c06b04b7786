// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/strip_keeping.h"

#include <string.h>

namespace {

constexpr int STRIP_SAMPLES = PICTURE_WIDTH * STRIP_LINES * 3 / 2;
// What a good lossy export adds, in squared error a sample: an H.264 export
// at CRF 18 of a photographic movie differed from the original's decoding
// by up to 6.4 more than the original's own coding error, a lossless one by
// nothing; a subtitle's strips differ by hundreds.
constexpr double EXPORT_ERROR = 16;

double plane_error(const uint8_t* a, const uint8_t* b, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; i++) {
        const int d = a[i] - b[i];
        sum += d * d;
    }
    return sum;
}

}  // namespace

bool strip_unchanged(const Picture& p, const OriginalFrame& o, int strip, const StripCosts& costs)
{
    const OriginalStrip& s = o.strips[strip];
    if (!s.decoded || o.picture.height != p.height)
        return false;
    const size_t luma = static_cast<size_t>(strip) * STRIP_LINES * PICTURE_WIDTH;
    const size_t chroma = static_cast<size_t>(strip) * (STRIP_LINES / 2) * (PICTURE_WIDTH / 2);
    const size_t luma_n = STRIP_LINES * PICTURE_WIDTH, chroma_n = luma_n / 4;
    const double error = plane_error(p.y.data() + luma, o.picture.y.data() + luma, luma_n) +
                         plane_error(p.u.data() + chroma, o.picture.u.data() + chroma, chroma_n) +
                         plane_error(p.v.data() + chroma, o.picture.v.data() + chroma, chroma_n);
    // The original's own coding error, as the least error a new encoding
    // of the input reaches in the original strip's bytes.
    const uint32_t bytes = static_cast<uint32_t>(s.end - s.begin) - (s.tables ? 2 * QUANT_TABLE_BYTES : 0);
    double least = 0;
    bool fits = false;
    for (int f = 0; f < RESCALE_FACTORS; f++)
        if (costs.bytes[f] <= bytes && (!fits || costs.error[f] < least)) {
            least = costs.error[f];
            fits = true;
        }
    return error <= least + EXPORT_ERROR * STRIP_SAMPLES;
}

StripKeeping strips_to_keep(KeepingState& state, const OriginalFrame& o, uint32_t unchanged, int strips,
                            const QuantiserSet& q)
{
    StripKeeping k;
    k.loads_tables = strips > 0 && o.strips[0].decoded && o.strips[0].tables;
    for (int s = 0; s < strips; s++) {
        const OriginalStrip& os = o.strips[s];
        bool keep = (unchanged >> s) & 1;
        if (keep && !state.same && os.reads_base)
            keep = !os.reads_working && memcmp(os.base, state.held, sizeof os.base) == 0;
        if (keep) {
            k.kept |= 1u << s;
            k.kept_bytes += static_cast<uint32_t>(os.end - os.begin);
            // Loading the tables, or rescaling from the same base, puts the
            // chip where the original had it; a palette strip leaves it.
            if (os.tables || os.reads_base)
                state.same = true;
            continue;
        }
        // Encoded anew: F8 only where the base tables in force are the
        // encoder's; a first strip loads them, as the encoder's pictures
        // all do, so that they decode in any order.
        const bool base_ours = state.same ? os.decoded && memcmp(os.base, q.base, sizeof os.base) == 0
                                          : memcmp(state.held, q.base, sizeof state.held) == 0;
        if (s == 0 || !base_ours)
            k.tables |= 1u << s;
        state.same = false;
        memcpy(state.held, q.base, sizeof state.held);
    }
    k.whole = strips > 0 && k.kept == (strips >= 32 ? ~0u : (1u << strips) - 1);
    return k;
}
