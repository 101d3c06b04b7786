// SPDX-License-Identifier: GPL-3.0-or-later
// Bits into the bytes of a strip's entropy data, most significant first,
// with a 00 stuffed after every FF; or only the count of those bytes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct BitWriter {
    std::vector<uint8_t> bytes;  // stored bytes, stuffing included
    uint64_t pending = 0;
    int pending_bits = 0;  // fewer than 32 between calls
    size_t unstuffed = 0;  // bytes without the stuffing
};

// The low `bits` bits of value (1 .. 32), most significant first.
inline void bit_writer_put(BitWriter& w, uint32_t value, int bits);
// A string of '0' and '1' (spaces ignored), as codes are written down.
void bit_writer_put_string(BitWriter& w, const std::string& bits);
// Fills the last byte with 0 bits.
void bit_writer_finish(BitWriter& w);
// Empties the writer for the next strip, keeping its buffer.
void bit_writer_reset(BitWriter& w);

// The bytes the same bits would make, stuffing included, without storing
// them: whole 32-bit words at a time.
struct BitTally {
    uint64_t pending = 0;
    int pending_bits = 0;  // fewer than 32 between calls
    size_t bytes = 0;
};

// How many of the low `count` bytes of word are FF: a byte's low 7 bits
// all 1 carry into its top bit, and never beyond it.
inline int ff_bytes(uint32_t word, int count)
{
    const uint32_t within = count >= 4 ? 0xFFFFFFFFu : (1u << (8 * count)) - 1;
    const uint32_t w = word & within;
    uint32_t ff = ((w & 0x7F7F7F7Fu) + 0x01010101u) & w & 0x80808080u;
    int n = 0;
    for (; ff; ff &= ff - 1)  // mostly none
        n++;
    return n;
}

// The low `bits` bits of value (1 .. 32).
inline void bit_tally_put(BitTally& t, uint32_t value, int bits)
{
    t.pending = (t.pending << bits) | (value & ((1ull << bits) - 1));
    t.pending_bits += bits;
    if (t.pending_bits >= 32) {
        t.pending_bits -= 32;
        t.bytes += 4 + ff_bytes(static_cast<uint32_t>(t.pending >> t.pending_bits), 4);
    }
}

// The same for a value that fits its bits, without a branch: the strip
// coder's codes, a new word every few of them at no pattern a branch
// could follow.
inline void bit_tally_put_fit(BitTally& t, uint32_t value, int bits)
{
    t.pending = (t.pending << bits) | value;
    t.pending_bits += bits;
    const int full = t.pending_bits >> 5;  // 1 when a word is complete
    const uint32_t word = static_cast<uint32_t>(t.pending >> (t.pending_bits & 31));
    const uint32_t ff = ((word & 0x7F7F7F7Fu) + 0x01010101u) & word & 0x80808080u;
    // The FF bytes' top bits, one a byte, added up in the top byte.
    const uint32_t count = ((ff >> 7) * 0x01010101u) >> 24;
    t.bytes += static_cast<size_t>(full) * (4 + count);
    t.pending_bits &= 31;
}

// The count with the last byte filled with 0 bits (never an FF).
inline size_t bit_tally_finish(const BitTally& t)
{
    const int whole = t.pending_bits / 8;
    const uint32_t rest = static_cast<uint32_t>(t.pending >> (t.pending_bits % 8));
    return t.bytes + whole + ff_bytes(rest, whole) + (t.pending_bits % 8 > 0);
}

// Four whole bytes out, most significant first, with their stuffing.
void bit_writer_word(BitWriter& w, uint32_t word);

inline void bit_writer_put(BitWriter& w, uint32_t value, int bits)
{
    // pending keeps fewer than 32 bits between calls, so 32 new ones fit
    // beside them; a whole word goes out at a time. Inline, as the strip
    // coder puts a code every few coefficients.
    w.pending = (w.pending << bits) | (value & ((1ull << bits) - 1));
    w.pending_bits += bits;
    if (w.pending_bits < 32)
        return;
    w.pending_bits -= 32;
    const uint32_t word = static_cast<uint32_t>(w.pending >> w.pending_bits);
    if (ff_bytes(word, 4) != 0) {
        bit_writer_word(w, word);
        return;
    }
    // Mostly no FF among them: all four as they are.
    for (int i = 0; i < 4; i++)
        w.bytes.push_back(static_cast<uint8_t>(word >> (24 - 8 * i)));
    w.unstuffed += 4;
}
