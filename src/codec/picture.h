// SPDX-License-Identifier: GPL-3.0-or-later
// A picture as the decoder gives it and the encoder takes it: 256 pixels
// wide, 16 lines a strip; Y full size, U and V one sample for each 2 x 2
// pixels, all full range.
#pragma once

#include <stdint.h>

#include <vector>

enum {
    PICTURE_WIDTH = 256,
    STRIP_LINES = 16,
    STRIP_MACROBLOCKS = 16,
};

struct Picture {
    int height = 0;
    std::vector<uint8_t> y, u, v;
};

void picture_resize(Picture& p, int strips);
// Fills lines first .. first + 15 with one colour.
void picture_fill_strip(Picture& p, int strip, uint8_t y, uint8_t u, uint8_t v);
