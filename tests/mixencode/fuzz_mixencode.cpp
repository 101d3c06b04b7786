// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as the encoder's input file, through FFmpeg's
// libraries, the scaler and the resampler, without a crash, a sanitizer
// report or a failure without its one line of reason.
#include <stddef.h>
#include <stdint.h>

#include "input_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!check_input(data, size).empty())
        __builtin_trap();
    return 0;
}
