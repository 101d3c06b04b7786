// SPDX-License-Identifier: GPL-3.0-or-later
#include "ecma130_sector.h"

#include <string.h>

namespace {

uint8_t gf_times(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    for (; b != 0; b >>= 1) {
        if ((b & 1) != 0) {
            product ^= a;
        }
        a = static_cast<uint8_t>((a & 0x80) != 0 ? (a << 1) ^ 0x1D : a << 1);
    }
    return product;
}

// Both syndromes of one codeword c_0 .. c_{n-1}: the sum of the symbols,
// and the sum of c_i times alpha^(n-1-i). Both are 0 for a codeword.
bool syndromes_zero(const uint8_t* symbols, int n)
{
    uint8_t s0 = 0, s1 = 0;
    for (int i = 0; i < n; i++) {
        s0 ^= symbols[i];
        s1 = static_cast<uint8_t>(gf_times(s1, 2) ^ symbols[i]);  // Horner: alpha^(n-1-i)
    }
    return s0 == 0 && s1 == 0;
}

// The two parity bytes of a codeword whose first bytes are `data`: the
// register of a divider by g(x) = x^2 + 3x + 2, as the bytes pass.
void codeword_parity(const std::vector<uint8_t>& data, uint8_t* first, uint8_t* second)
{
    uint8_t high = 0, low = 0;
    for (uint8_t d : data) {
        const uint8_t feedback = d ^ high;
        high = low ^ gf_times(feedback, 3);
        low = gf_times(feedback, 2);
    }
    *first = high;
    *second = low;
}

uint8_t bcd(int n)
{
    return static_cast<uint8_t>((n / 10) << 4 | n % 10);
}

void put_head(uint8_t* s, int32_t lsn, int mode)
{
    s[0] = 0;
    memset(s + 1, 0xFF, 10);
    s[11] = 0;
    const int address = lsn + 150;
    s[12] = bcd(address / 4500);
    s[13] = bcd(address / 75 % 60);
    s[14] = bcd(address % 75);
    s[15] = static_cast<uint8_t>(mode);
}

void put_edc(uint8_t* s, int from, int end)
{
    const uint32_t edc = plain_edc(s + from, static_cast<size_t>(end - from));
    for (int i = 0; i < 4; i++) {
        s[end + i] = static_cast<uint8_t>(edc >> (8 * i));
    }
}

}  // namespace

uint32_t plain_edc(const uint8_t* bytes, size_t length)
{
    // The polynomial's terms below x^32, lowest first, as bits 31 down to 0.
    const uint32_t poly = 1u << 31 | 1u << 30 | 1u << 28 | 1u << 27 | 1u << 16 | 1u << 15 | 1u;
    uint32_t edc = 0;
    for (size_t i = 0; i < length; i++) {
        for (int bit = 0; bit < 8; bit++) {
            const bool out = ((edc ^ (bytes[i] >> bit)) & 1) != 0;
            edc = (edc >> 1) ^ (out ? poly : 0);
        }
    }
    return edc;
}

void plain_parity(uint8_t* sector, int mode)
{
    uint8_t* d = sector + 12;
    uint8_t header[4];
    memcpy(header, d, 4);
    if (mode == 2) {
        memset(d, 0, 4);
    }
    for (int m = 0; m < 86; m++) {
        std::vector<uint8_t> column;
        for (int j = 0; j < 24; j++) {
            column.push_back(d[m + 86 * j]);
        }
        codeword_parity(column, &sector[2076 + m], &sector[2076 + 86 + m]);
    }
    for (int q = 0; q < 52; q++) {
        std::vector<uint8_t> diagonal;
        for (int j = 0; j < 43; j++) {
            diagonal.push_back(d[(86 * (q / 2) + q % 2 + 88 * j) % 2236]);
        }
        codeword_parity(diagonal, &sector[2248 + q], &sector[2248 + 52 + q]);
    }
    memcpy(d, header, 4);
}

std::vector<uint8_t> plain_sector(int mode, int32_t lsn, const uint8_t* user)
{
    std::vector<uint8_t> s(2352, 0);
    put_head(s.data(), lsn, mode);
    if (mode == 1) {
        memcpy(&s[16], user, 2048);
        put_edc(s.data(), 0, 2064);
    } else {
        const uint8_t subheader[8] = {0, 0, 0x08, 0, 0, 0, 0x08, 0};
        memcpy(&s[16], subheader, 8);
        memcpy(&s[24], user, 2048);
        put_edc(s.data(), 16, 2072);
    }
    plain_parity(s.data(), mode);
    return s;
}

std::vector<uint8_t> plain_form2_sector(int32_t lsn, const uint8_t* user)
{
    std::vector<uint8_t> s(2352, 0);
    put_head(s.data(), lsn, 2);
    const uint8_t subheader[8] = {0, 0, 0x20, 0, 0, 0, 0x20, 0};
    memcpy(&s[16], subheader, 8);
    memcpy(&s[24], user, 2324);
    put_edc(s.data(), 16, 2348);
    return s;
}

std::string ecma130_sector_fault(const uint8_t* sector)
{
    const bool mode2 = sector[15] == 2;
    const size_t edc_from = mode2 ? 16 : 0;
    const size_t edc_at = mode2 ? 2072 : 2064;
    const uint32_t stored = static_cast<uint32_t>(sector[edc_at]) | static_cast<uint32_t>(sector[edc_at + 1]) << 8 |
                            static_cast<uint32_t>(sector[edc_at + 2]) << 16 |
                            static_cast<uint32_t>(sector[edc_at + 3]) << 24;
    if (plain_edc(sector + edc_from, edc_at - edc_from) != stored) {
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
