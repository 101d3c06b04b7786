// SPDX-License-Identifier: GPL-3.0-or-later
// The forward DCT matching the chip's inverse: a JPEG FDCT divided by 4,
// so that a flat block of samples 128 + d gives the DC value 2 x d.
#pragma once

// in: 64 samples less 128, natural order; out: 64 coefficients, natural
// order (8 x vertical frequency + horizontal frequency).
void fdct_block(const float* in, float* out);
