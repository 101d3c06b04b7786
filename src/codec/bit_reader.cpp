// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/bit_reader.h"

void bit_reader_start(BitReader& r, const uint8_t* data, size_t end, size_t start)
{
    r = BitReader();
    r.data = data;
    r.end = end;
    r.next = start;
}

size_t bit_reader_consumed(const BitReader& r)
{
    // Whole bytes still in the buffer were loaded but not touched.
    const int untouched = r.count / 8;
    size_t position = r.next;
    for (int i = 0; i < untouched; i++)
        position -= 1 + ((r.stuffed >> i) & 1);
    return position;
}
