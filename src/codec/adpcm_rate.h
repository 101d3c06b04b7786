// SPDX-License-Identifier: GPL-3.0-or-later
// The sound chip's sample rates: two samples a video line of 1365 clocks of
// 236.25 MHz / 11, that is 4,500,000 / 143 Hz, halved for each slower step.
// The MIX header's rate codes run 1 (slowest) .. 4 (fastest).
#pragma once

#include <stdint.h>

enum {
    ADPCM_RATE_CODE_FIRST = 1,
    ADPCM_RATE_CODE_LAST = 4,
};

// The exact rate of a code as numerator / denominator hertz.
struct AdpcmRate {
    uint32_t numerator;
    uint32_t denominator;
};

inline AdpcmRate adpcm_rate(unsigned code)
{
    return AdpcmRate{4500000u, 143u << (ADPCM_RATE_CODE_LAST - code)};
}
