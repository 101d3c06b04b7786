// SPDX-License-Identifier: GPL-3.0-or-later
// A 5 x 7 pixel font of the digits, the capitals (small letters are drawn
// as capitals) and the common signs, for the contact sheet's labels and
// title; a character beyond ASCII draws as '?', any other as a blank.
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
// The characters font_draw gives text a place for (UTF-8's as one each).
int font_characters(const char* text);
