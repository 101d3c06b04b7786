// SPDX-License-Identifier: GPL-3.0-or-later
// A decoded picture of any size, format and colour made the console's:
// 256 x H full-range BT.601 4:2:0 on the console's pixel aspect. The
// range and the matrix are read as FFmpeg reports them (untagged YUV as
// limited range and BT.601, FFmpeg's own convention; the JPEG formats and
// RGB as full range). A picture whose shape differs from the console's
// screen is letterboxed or pillarboxed between black bars, never
// squeezed; one of the console's own size (256 x H) is taken pixel for
// pixel, as mixdecode writes it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "codec/picture.h"

struct AVFrame;
struct AVRational;
struct SwsContext;

struct PictureFit {
    SwsContext* first = nullptr;              // the input to the box: to 4:2:0, or to RGB for a YUV of another matrix
    SwsContext* second = nullptr;             // that RGB to 4:2:0
    std::vector<uint16_t> rgb;                // between the two, 16 bits a sample
    std::vector<uint8_t> box;                 // the box's own 4:2:0 picture
    int from[7] = {0, 0, -1, -1, -1, 0, 0};   // width, height, format, full range, matrix, aspect
    int x = 0, y = 0, width = 0, height = 0;  // the box in the picture
    bool copy = false;                        // already the console's: taken as it is
    std::string notice;                       // how the pictures are changed; new when it changes
};

// frame into picture (already sized), sample_aspect as FFmpeg guesses it
// (0/1 unknown: square). False with why.
bool picture_fit(PictureFit& fit, const AVFrame* frame, AVRational sample_aspect, Picture& picture, std::string& why);
void picture_fit_free(PictureFit& fit);
