// SPDX-License-Identifier: GPL-3.0-or-later
// A 5 x 7 pixel font of the digits and the few signs the contact sheet's
// labels use; other characters draw as blanks.
#pragma once

#include <stdint.h>

enum {
    FONT_WIDTH = 5,
    FONT_HEIGHT = 7,
    FONT_ADVANCE = 6,  // a column of space between characters
};

// Draws text into an RGB image of the given width at (x, y) in colour,
// clipped to the image's rows 0 .. height - 1 and columns 0 .. width - 1.
void font_draw(uint8_t* rgb, int width, int height, int x, int y, const char* text, const uint8_t colour[3]);
