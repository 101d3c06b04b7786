// SPDX-License-Identifier: GPL-3.0-or-later
// Y'CbCr to RGB by the full-range BT.601 (JFIF) matrix: the inverse of the
// conversion the common encoder made its pictures with.
#pragma once

#include <stdint.h>

#include <vector>

#include "codec/picture.h"

// rgb: 3 bytes a pixel, PICTURE_WIDTH x picture.height pixels, rows in order.
void picture_to_rgb(const Picture& picture, std::vector<uint8_t>& rgb);
void ycbcr_to_rgb(int y, int cb, int cr, uint8_t* rgb);
