// SPDX-License-Identifier: GPL-3.0-or-later
// The shape of the console's pixel, for every program that shows or makes
// its pictures: width over height of one pixel on a 4:3 television.
//
// The PC-FX's video output draws its 256-pixel lines at a dot clock of the
// master clock divided by 4 (21 477 272.7 Hz / 4 = 945/176 MHz), as the
// PC Engine's 256-pixel mode does; each of its 240 lines is one line of a
// progressive field. Rec. 601 samples a line at 13.5 MHz and gives 4:3 to
// 704 samples of a 480-line frame, so one sample is 10/11 of a frame line's
// height wide. One dot is 13.5 / (945/176) = 88/35 samples, which makes
// 16/7 frame lines, and a field line is two frame lines high: 8/7.
#pragma once

enum {
    PIXEL_ASPECT_WIDTH = 8,
    PIXEL_ASPECT_HEIGHT = 7,
};
