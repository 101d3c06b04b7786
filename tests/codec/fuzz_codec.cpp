// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: any bytes through the strip decoder and the ADPCM decoder
// without a crash, a sanitizer report or a broken invariant.
#include "chunk_check.h"
#include "fuzz_check.h"

std::string fuzz_check(const uint8_t* data, size_t size)
{
    return check_chunk(data, size);
}
