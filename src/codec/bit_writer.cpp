// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/bit_writer.h"

namespace {

inline void put_byte(BitWriter& w, uint8_t byte)
{
    w.bytes.push_back(byte);
    w.unstuffed++;
    if (byte == 0xFF)
        w.bytes.push_back(0x00);
}

}  // namespace

void bit_writer_put(BitWriter& w, uint32_t value, int bits)
{
    // pending keeps fewer than 8 bits between calls, so up to 24 new ones fit
    // beside them; a longer value goes in two halves.
    if (bits > 24) {
        bit_writer_put(w, value >> 16, bits - 16);
        bit_writer_put(w, value & 0xFFFFu, 16);
        return;
    }
    w.pending = (w.pending << bits) | (value & ((1u << bits) - 1));
    w.pending_bits += bits;
    while (w.pending_bits >= 8) {
        w.pending_bits -= 8;
        put_byte(w, static_cast<uint8_t>(w.pending >> w.pending_bits));
    }
    w.pending &= (1u << w.pending_bits) - 1;
}

void bit_writer_put_string(BitWriter& w, const std::string& bits)
{
    for (char c : bits) {
        if (c == '0' || c == '1')
            bit_writer_put(w, c == '1', 1);
    }
}

void bit_writer_finish(BitWriter& w)
{
    if (w.pending_bits > 0)
        bit_writer_put(w, 0, 8 - w.pending_bits);
}

void bit_writer_reset(BitWriter& w)
{
    w.bytes.clear();
    w.pending = 0;
    w.pending_bits = 0;
    w.unstuffed = 0;
}
