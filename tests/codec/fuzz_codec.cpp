// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes through the strip decoder and the ADPCM
// decoder without a crash, a sanitizer report or a broken invariant.
#include <stddef.h>
#include <stdint.h>

#include "chunk_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!check_chunk(data, size).empty())
        __builtin_trap();
    return 0;
}
