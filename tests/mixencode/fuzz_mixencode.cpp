// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: any bytes as the encoder's input file, through FFmpeg's
// libraries, the scaler and the resampler, without a crash, a sanitizer
// report or a failure without its one line of reason.
#include "fuzz_check.h"
#include "input_check.h"

std::string fuzz_check(const uint8_t* data, size_t size)
{
    return check_input(data, size);
}
