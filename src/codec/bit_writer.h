// SPDX-License-Identifier: GPL-3.0-or-later
// Bits into the bytes of a strip's entropy data, most significant first,
// with a 00 stuffed after every FF.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct BitWriter {
    std::vector<uint8_t> bytes;  // stored bytes, stuffing included
    uint32_t pending = 0;
    int pending_bits = 0;
    size_t unstuffed = 0;  // bytes without the stuffing
};

// The low `bits` bits of value (1 .. 32), most significant first.
void bit_writer_put(BitWriter& w, uint32_t value, int bits);
// A string of '0' and '1' (spaces ignored), as codes are written down.
void bit_writer_put_string(BitWriter& w, const std::string& bits);
// Fills the last byte with 0 bits.
void bit_writer_finish(BitWriter& w);
// Empties the writer for the next strip, keeping its buffer.
void bit_writer_reset(BitWriter& w);
