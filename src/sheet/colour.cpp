// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/colour.h"

#include <stddef.h>

#include "codec/byte_clamp.h"

void ycbcr_to_rgb(int y, int cb, int cr, uint8_t* rgb)
{
    const float u = static_cast<float>(cb - 128);
    const float v = static_cast<float>(cr - 128);
    rgb[0] = clamp_to_byte(static_cast<float>(y) + 1.402f * v, 0.5f);
    rgb[1] = clamp_to_byte(static_cast<float>(y) - 0.344136f * u - 0.714136f * v, 0.5f);
    rgb[2] = clamp_to_byte(static_cast<float>(y) + 1.772f * u, 0.5f);
}

void picture_to_rgb(const Picture& p, std::vector<uint8_t>& rgb)
{
    rgb.resize(static_cast<size_t>(PICTURE_WIDTH) * p.height * 3);
    for (int line = 0; line < p.height; line++) {
        const uint8_t* y = p.y.data() + line * PICTURE_WIDTH;
        const uint8_t* u = p.u.data() + (line / 2) * (PICTURE_WIDTH / 2);
        const uint8_t* v = p.v.data() + (line / 2) * (PICTURE_WIDTH / 2);
        uint8_t* out = rgb.data() + static_cast<size_t>(line) * PICTURE_WIDTH * 3;
        for (int x = 0; x < PICTURE_WIDTH; x++)
            ycbcr_to_rgb(y[x], u[x / 2], v[x / 2], out + 3 * x);
    }
}
