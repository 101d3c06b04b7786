// SPDX-License-Identifier: GPL-3.0-or-later
// A sample computed in floating point, made a byte.
#pragma once

#include <stdint.h>

// v + offset as a byte: 0 below 0, 255 from 255 up, truncated between.
// With an offset of x.5 it rounds to the nearest byte; the sum is one
// addition, so that every caller's rounding stays exactly what it was.
inline uint8_t clamp_to_byte(float v, float offset)
{
    const float t = v + offset;
    if (t <= 0) {
        return 0;
    }
    if (t >= 255) {
        return 255;
    }
    return static_cast<uint8_t>(t);
}
