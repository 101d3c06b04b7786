// SPDX-License-Identifier: GPL-3.0-or-later
#include "sector_check.h"

#include <string.h>

namespace {

// The EDC polynomial x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1, the
// bits taken least significant first: the polynomial's bits mirrored.
uint32_t mirrored(uint32_t v)
{
    uint32_t r = 0;
    for (int i = 0; i < 32; i++) {
        r |= ((v >> i) & 1u) << (31 - i);
    }
    return r;
}

uint32_t edc_bit_by_bit(const uint8_t* bytes, size_t n)
{
    const uint32_t poly = mirrored(0x8001801Bu);
    uint32_t crc = 0;
    for (size_t i = 0; i < n; i++) {
        for (int bit = 0; bit < 8; bit++) {
            const uint32_t in = (bytes[i] >> bit) & 1u;
            const uint32_t out = (crc ^ in) & 1u;
            crc >>= 1;
            if (out) {
                crc ^= poly;
            }
        }
    }
    return crc;
}

// GF(2^8) with the primitive polynomial x^8 + x^4 + x^3 + x^2 + 1.
uint8_t gf_mul(uint8_t a, uint8_t b)
{
    uint8_t r = 0;
    while (b != 0) {
        if (b & 1) {
            r ^= a;
        }
        a = static_cast<uint8_t>((a << 1) ^ (a & 0x80 ? 0x1D : 0));
        b >>= 1;
    }
    return r;
}

// Both syndromes of one codeword c_0 .. c_{n-1}: the sum of the symbols,
// and the sum of c_i times alpha^(n-1-i). Both are 0 for a codeword.
bool syndromes_zero(const uint8_t* symbols, int n)
{
    uint8_t s0 = 0, s1 = 0;
    for (int i = 0; i < n; i++) {
        s0 ^= symbols[i];
        s1 = static_cast<uint8_t>(gf_mul(s1, 2) ^ symbols[i]);  // Horner: alpha^(n-1-i)
    }
    return s0 == 0 && s1 == 0;
}

}  // namespace

std::string ecma130_sector_fault(const uint8_t* sector)
{
    const bool mode2 = sector[15] == 2;
    const size_t edc_from = mode2 ? 16 : 0;
    const size_t edc_at = mode2 ? 2072 : 2064;
    const uint32_t stored = static_cast<uint32_t>(sector[edc_at]) | static_cast<uint32_t>(sector[edc_at + 1]) << 8 |
                            static_cast<uint32_t>(sector[edc_at + 2]) << 16 |
                            static_cast<uint32_t>(sector[edc_at + 3]) << 24;
    if (edc_bit_by_bit(sector + edc_from, edc_at - edc_from) != stored) {
        return "wrong EDC";
    }
    // Bytes 12 .. 2351 as the product code sees them; a Mode 2 header
    // counts as zeros.
    uint8_t region[2340];
    memcpy(region, sector + 12, sizeof region);
    if (mode2) {
        memset(region, 0, 4);
    }
    // P: 86 columns of 24 bytes, 86 apart, and their two parity bytes.
    for (int column = 0; column < 86; column++) {
        uint8_t word[26];
        for (int m = 0; m < 26; m++) {
            word[m] = region[86 * m + column];
        }
        if (!syndromes_zero(word, 26)) {
            return "wrong P parity in column " + std::to_string(column);
        }
    }
    // Q: 52 diagonals of 43 bytes over the 2236 bytes P parity included,
    // and their two parity bytes after them.
    for (int diagonal = 0; diagonal < 52; diagonal++) {
        uint8_t word[45];
        int at = 86 * (diagonal / 2) + diagonal % 2;
        for (int m = 0; m < 43; m++) {
            word[m] = region[at];
            at = (at + 88) % 2236;
        }
        word[43] = region[2236 + diagonal];
        word[44] = region[2236 + 52 + diagonal];
        if (!syndromes_zero(word, 45)) {
            return "wrong Q parity in diagonal " + std::to_string(diagonal);
        }
    }
    return "";
}
