// SPDX-License-Identifier: GPL-3.0-or-later
// Bits of a run of bytes, most significant first: the RAINBOW strips'
// entropy data, with the byte after every FF dropped (the stuffing 00), and
// the plain bits of a CHD hunk map. Past the end it delivers zero bits and
// notes that it did, never reading a byte there.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct BitReader {
    const uint8_t* data = nullptr;
    size_t end = 0;        // bytes of the data
    size_t next = 0;       // stored offset of the next byte to load (may pass end)
    bool unstuff = false;  // the byte after every FF is stuffing, and dropped
    uint64_t buffer = 0;   // loaded bits not yet used, at the low end
    int count = 0;         // how many
    uint64_t stuffed = 0;  // one bit a loaded byte, newest lowest: it was FF with its 00
    // The first FF loaded with something else than 00 after it, and where
    // that byte is (it may lie past what the data's reader uses).
    bool bad_stuffing = false;
    size_t bad_stuffing_at = 0;
};

// Starts reading data[start..end-1]; `unstuff` drops the byte after every FF.
inline void bit_reader_start(BitReader& r, const uint8_t* data, size_t end, size_t start, bool unstuff)
{
    r = BitReader();
    r.data = data;
    r.end = end;
    r.next = start;
    r.unstuff = unstuff;
}

// Loads bytes until more than 56 bits wait.
inline void bit_reader_fill(BitReader& r)
{
    const int bytes = (64 - r.count) >> 3;
    if (r.count <= 56 && r.next + 8 <= r.end) {
        // Eight bytes at once, most significant first, where none of them
        // is an FF to unstuff (in entropy data about one word in 30 holds
        // one); the bytes after such a word are loaded one at a time.
        uint64_t word = 0;
        for (int i = 0; i < 8; i++)
            word = (word << 8) | r.data[r.next + i];
        const uint64_t ones = ~word;
        const bool any_ff = ((ones - 0x0101010101010101ull) & ~ones & 0x8080808080808080ull) != 0;
        if (!any_ff || !r.unstuff) {
            const int bits = 8 * bytes;
            // Two shifts, as a shift of all 64 bits is not defined.
            r.buffer = ((r.buffer << (bits - 1)) << 1) | (word >> (64 - bits));
            r.stuffed = (r.stuffed << (bytes - 1)) << 1;
            r.next += bytes;
            r.count += bits;
            return;
        }
    }
    while (r.count <= 56) {
        unsigned byte = 0;
        unsigned stuffed = 0;
        if (r.next < r.end) {
            byte = r.data[r.next];
            if (byte == 0xFF && r.unstuff) {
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

// The next n bits (n <= 32) without using them.
inline uint32_t bit_reader_peek(BitReader& r, int n)
{
    if (r.count < n)
        bit_reader_fill(r);
    return static_cast<uint32_t>((r.buffer >> (r.count - n)) & ((uint64_t{1} << n) - 1));
}

inline void bit_reader_skip(BitReader& r, int n)
{
    r.count -= n;
}

inline uint32_t bit_reader_take(BitReader& r, int n)
{
    if (n == 0)
        return 0;
    const uint32_t v = bit_reader_peek(r, n);
    r.count -= n;
    return v;
}

// The stored offset of the first byte none of whose bits were used; past
// the end when the reader needed bits that are not there.
inline size_t bit_reader_consumed(const BitReader& r)
{
    // Whole bytes still in the buffer were loaded but not touched.
    const int untouched = r.count / 8;
    size_t position = r.next;
    for (int i = 0; i < untouched; i++)
        position -= 1 + ((r.stuffed >> i) & 1);
    return position;
}
