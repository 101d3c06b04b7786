// SPDX-License-Identifier: GPL-3.0-or-later
// The forward DCT matching the chip's inverse: a JPEG FDCT divided by 4,
// so that a flat block of samples 128 + d gives the DC value 2 x d.
#pragma once

#include <stdint.h>

// in: 64 samples less 128, natural order; out: 64 coefficients, natural
// order (8 x vertical frequency + horizontal frequency).
void fdct_block(const float* in, float* out);

// The same of an 8 x 8 block of samples as stored, stride bytes from one
// row to the next: the same coefficients as fdct_block of them less 128.
void fdct_samples(const uint8_t* samples, int stride, float* out);
