// SPDX-License-Identifier: GPL-3.0-or-later
// Bits of a strip's entropy data, most significant first, with the byte
// after every FF dropped (the stuffing 00). Past the end of the chunk it
// delivers zero bits and notes that it did, never reading a byte there.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct BitReader {
    const uint8_t* data = nullptr;
    size_t end = 0;        // bytes of the chunk
    size_t next = 0;       // stored offset of the next byte to load (may pass end)
    uint64_t buffer = 0;   // loaded bits not yet used, at the low end
    int count = 0;         // how many
    uint64_t stuffed = 0;  // one bit a loaded byte, newest lowest: it was FF with its 00
    // The first FF loaded with something else than 00 after it, and where
    // that byte is (it may lie past what the strip uses).
    bool bad_stuffing = false;
    size_t bad_stuffing_at = 0;
};

void bit_reader_start(BitReader& r, const uint8_t* data, size_t end, size_t start);

inline void bit_reader_fill(BitReader& r)
{
    while (r.count <= 56) {
        unsigned byte = 0;
        unsigned stuffed = 0;
        if (r.next < r.end) {
            byte = r.data[r.next];
            if (byte == 0xFF) {
                stuffed = 1;
                if (r.next + 1 < r.end && r.data[r.next + 1] != 0 && !r.bad_stuffing) {
                    r.bad_stuffing = true;
                    r.bad_stuffing_at = r.next + 1;
                }
            }
        }
        r.next += 1 + stuffed;
        r.buffer = (r.buffer << 8) | byte;
        r.stuffed = (r.stuffed << 1) | stuffed;
        r.count += 8;
    }
}

// The next n bits (n <= 16) without using them.
inline unsigned bit_reader_peek(BitReader& r, int n)
{
    if (r.count < n)
        bit_reader_fill(r);
    return static_cast<unsigned>(r.buffer >> (r.count - n)) & ((1u << n) - 1);
}

inline void bit_reader_skip(BitReader& r, int n)
{
    r.count -= n;
}

inline unsigned bit_reader_take(BitReader& r, int n)
{
    if (n == 0)
        return 0;
    const unsigned v = bit_reader_peek(r, n);
    r.count -= n;
    return v;
}

// The stored offset of the first byte none of whose bits were used; past
// the chunk's end when the decoder needed bits that are not there.
size_t bit_reader_consumed(const BitReader& r);
