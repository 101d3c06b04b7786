// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/bit_writer.h"

namespace {

void put_byte(BitWriter& w, uint8_t byte)
{
    w.bytes.push_back(byte);
    w.unstuffed++;
    if (byte == 0xFF)
        w.bytes.push_back(0x00);
}

}  // namespace

void bit_writer_put(BitWriter& w, uint32_t value, int bits)
{
    for (int i = bits - 1; i >= 0; i--) {
        w.pending = (w.pending << 1) | ((value >> i) & 1);
        if (++w.pending_bits == 8) {
            put_byte(w, static_cast<uint8_t>(w.pending));
            w.pending = 0;
            w.pending_bits = 0;
        }
    }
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
