// SPDX-License-Identifier: GPL-3.0-or-later
// The test movie's content, the same for the encoder and for the tests
// that compare a decoding with it: a smooth moving picture and a sine.
#pragma once

#include <stdint.h>

#include "codec/picture.h"

// Frame number `frame` (from 1) of the test picture, strips x 16 lines.
Picture test_picture(uint32_t frame, int strips);

// Sample n of a sine of hz at rate, amplitude 12000.
int16_t test_sine(uint64_t n, double hz, double rate);
