// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_content.h"

#include <math.h>

Picture test_picture(uint32_t frame, int strips)
{
    Picture p;
    picture_resize(p, strips);
    const double t = frame * 0.15;
    // Broad waves and gradients: smooth enough for the transform to keep.
    for (int y = 0; y < p.height; y++) {
        for (int x = 0; x < 256; x++) {
            const double v = 128 + 70 * sin(x / 23.0 + t) * cos(y / 31.0 - t / 2) + 30 * sin((x + y) / 57.0);
            p.y[y * 256 + x] = static_cast<uint8_t>(lround(v < 0 ? 0 : (v > 255 ? 255 : v)));
        }
    }
    for (int y = 0; y < p.height / 2; y++) {
        for (int x = 0; x < 128; x++) {
            p.u[y * 128 + x] = static_cast<uint8_t>(lround(128 + 50 * sin(x / 19.0 - t)));
            p.v[y * 128 + x] = static_cast<uint8_t>(lround(128 + 50 * cos(y / 13.0 + t)));
        }
    }
    return p;
}

int16_t test_sine(uint64_t n, double hz, double rate)
{
    return static_cast<int16_t>(lround(12000 * sin(2 * acos(-1.0) * hz * static_cast<double>(n) / rate)));
}
