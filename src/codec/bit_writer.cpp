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

// The top `count` whole bytes of the pending bits, most significant first.
void put_bytes(BitWriter& w, uint32_t word, int count)
{
    for (int i = count - 1; i >= 0; i--)
        put_byte(w, static_cast<uint8_t>(word >> (8 * i)));
}

}  // namespace

void bit_writer_word(BitWriter& w, uint32_t word)
{
    put_bytes(w, word, 4);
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
    if (w.pending_bits % 8)
        bit_writer_put(w, 0, 8 - w.pending_bits % 8);
    put_bytes(w, static_cast<uint32_t>(w.pending), w.pending_bits / 8);
    w.pending = 0;
    w.pending_bits = 0;
}

void bit_writer_reset(BitWriter& w)
{
    w.bytes.clear();
    w.pending = 0;
    w.pending_bits = 0;
    w.unstuffed = 0;
}
