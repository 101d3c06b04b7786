// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/picture.h"

#include <stddef.h>

#include <string.h>

void picture_resize(Picture& p, int strips)
{
    p.height = strips * STRIP_LINES;
    p.y.assign(static_cast<size_t>(PICTURE_WIDTH) * p.height, 0);
    p.u.assign(static_cast<size_t>(PICTURE_WIDTH / 2) * (p.height / 2), 128);
    p.v.assign(static_cast<size_t>(PICTURE_WIDTH / 2) * (p.height / 2), 128);
}

void picture_fill_strip(Picture& p, int strip, uint8_t y, uint8_t u, uint8_t v)
{
    const size_t luma = static_cast<size_t>(PICTURE_WIDTH) * STRIP_LINES;
    const size_t chroma = luma / 4;
    memset(p.y.data() + strip * luma, y, luma);
    memset(p.u.data() + strip * chroma, u, chroma);
    memset(p.v.data() + strip * chroma, v, chroma);
}
