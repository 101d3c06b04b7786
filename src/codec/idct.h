// SPDX-License-Identifier: GPL-3.0-or-later
// The chip's inverse DCT: a JPEG IDCT without its factor 1/4, then +128,
// rounded to nearest (halves up) and clamped to 0..255.
#pragma once

#include <stdint.h>

// coefficients: 64 dequantised values in natural order (8 x row + column);
// nonzero: one bit for each of them that is not 0 (bit k for value k), the
// others 0. Writes 8 rows of 8 samples, row r at out + r x stride.
void idct_block(const int16_t* coefficients, uint64_t nonzero, uint8_t* out, int stride);
