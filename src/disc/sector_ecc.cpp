// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/sector_ecc.h"

#include <stddef.h>
#include <string.h>

#include "disc/sector_read.h"

namespace {

enum { HEADER = 12, MODE_BYTE = 15, P_PARITY = 0x81C, Q_PARITY = 0x8C8, COVERED = 2236 };

// The EDC: CRC-32 of polynomial 0x8001801B, bits reflected (0xD8018001),
// starting from 0 and not inverted; stored least significant byte first.
// Mode 1 covers bytes 0..2063 and keeps it at 2064; Mode 2 Form 1 covers
// the subheader and data, 16..2071, and keeps it at 2072.
enum { MODE1_EDC = 2064, FORM1_EDC_FROM = 16, FORM1_EDC = 2072 };

struct EdcTable {
    uint32_t entry[256];
    EdcTable()
    {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t crc = i;
            for (int bit = 0; bit < 8; bit++) {
                crc = (crc >> 1) ^ (crc & 1 ? 0xD8018001u : 0);
            }
            entry[i] = crc;
        }
    }
};

uint32_t edc_of(const uint8_t* bytes, size_t n)
{
    static const EdcTable table;
    uint32_t crc = 0;
    for (size_t i = 0; i < n; i++) {
        crc = (crc >> 8) ^ table.entry[(crc ^ bytes[i]) & 0xFF];
    }
    return crc;
}

// GF(2^8) over x^8+x^4+x^3+x^2+1. Each parity pair (a, b) over bytes
// x_0 .. x_{n-1} has b + a = the sum S of the bytes and a * 3 = S plus
// 2^2 times H, H = the bytes' sum by Horner's rule, x_j times 2^(n-1-j).
// Horner's rule runs on eight pairs at once, a byte of a 64-bit word each.
enum { P_PAIRS = 86, P_BYTES = 24, Q_PAIRS = 52, Q_BYTES = 43, LANES = 8 };

struct Field {
    uint8_t by3[256];  // the x with x * 3 = y
    Field()
    {
        for (int x = 0; x < 256; x++) {
            const uint8_t twice = static_cast<uint8_t>(x & 0x80 ? (x << 1) ^ 0x11D : x << 1);
            by3[x ^ twice] = static_cast<uint8_t>(x);
        }
    }
};

const Field& field()
{
    static const Field f;
    return f;
}

// Each byte of v times 2.
uint64_t times2(uint64_t v)
{
    const uint64_t high = (v >> 7) & 0x0101010101010101ULL;
    return ((v & 0x7F7F7F7F7F7F7F7FULL) << 1) ^ (high * 0x1D);
}

uint64_t load(const uint8_t* p)
{
    uint64_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

// Pairs `first` .. `first` + 7 from their Horner sums and byte sums: a at
// a_out[i], b at b_out[i], for the `count` of them that exist.
void store_pairs(uint64_t horner, uint64_t sum, int count, uint8_t* a_out, uint8_t* b_out)
{
    const Field& f = field();
    uint8_t t[LANES];
    uint8_t s[LANES];
    const uint64_t three_a = times2(times2(horner)) ^ sum;
    memcpy(t, &three_a, sizeof t);
    memcpy(s, &sum, sizeof s);
    for (int i = 0; i < count; i++) {
        const uint8_t a = f.by3[t[i]];
        a_out[i] = a;
        b_out[i] = static_cast<uint8_t>(s[i] ^ a);
    }
}

// P pair m: column m of 24 rows of 86 bytes; eight columns are eight
// neighbouring bytes of each row. The last word reaches two bytes past the
// columns, still inside the region, and its two extra lanes are dropped.
void p_parity(const uint8_t* region, uint8_t* parity)
{
    for (int m = 0; m < P_PAIRS; m += LANES) {
        uint64_t horner = 0, sum = 0;
        for (int j = 0; j < P_BYTES; j++) {
            const uint64_t x = load(region + m + P_PAIRS * j);
            horner = times2(horner) ^ x;
            sum ^= x;
        }
        const int count = P_PAIRS - m < LANES ? P_PAIRS - m : LANES;
        store_pairs(horner, sum, count, parity + m, parity + P_PAIRS + m);
    }
}

// Q pair q: a diagonal of 43 bytes through the region with P in place; the
// j-th bytes of pairs 2k and 2k+1 are neighbours, at 86k + 88j (mod 2236),
// gathered into one row per j.
void q_parity(const uint8_t* region, uint8_t* parity)
{
    enum { WORDS = (Q_PAIRS + LANES - 1) / LANES };
    uint64_t horner[WORDS] = {}, sum[WORDS] = {};
    for (int j = 0; j < Q_BYTES; j++) {
        uint8_t row[WORDS * LANES] = {};
        int at = 88 * j % COVERED;
        for (int k = 0; k < Q_PAIRS / 2; k++) {
            memcpy(row + 2 * k, region + at, 2);
            at += P_PAIRS;
            if (at >= COVERED) {
                at -= COVERED;
            }
        }
        for (int w = 0; w < WORDS; w++) {
            const uint64_t x = load(row + LANES * w);
            horner[w] = times2(horner[w]) ^ x;
            sum[w] ^= x;
        }
    }
    for (int w = 0; w < WORDS; w++) {
        const int q = LANES * w;
        const int count = Q_PAIRS - q < LANES ? Q_PAIRS - q : LANES;
        store_pairs(horner[w], sum[w], count, parity + q, parity + Q_PAIRS + q);
    }
}

}  // namespace

void restore_sector_sync_and_ecc(uint8_t* sector)
{
    memcpy(sector, RAW_SYNC, RAW_SYNC_SIZE);
    // A Mode 2 sector's header counts as zeros; the region holds P once made.
    uint8_t* region = sector + HEADER;
    uint8_t header[4];
    const bool mode2 = sector[MODE_BYTE] == 2;
    memcpy(header, region, 4);
    if (mode2) {
        memset(region, 0, 4);
    }
    p_parity(region, sector + P_PARITY);
    q_parity(region, sector + Q_PARITY);
    memcpy(region, header, 4);
}

void sector_rebuild_edc_ecc(uint8_t* sector)
{
    const bool mode2 = sector[MODE_BYTE] == 2;
    const size_t from = mode2 ? FORM1_EDC_FROM : 0;
    const size_t at = mode2 ? FORM1_EDC : MODE1_EDC;
    const uint32_t edc = edc_of(sector + from, at - from);
    for (int i = 0; i < 4; i++) {
        sector[at + i] = static_cast<uint8_t>(edc >> (8 * i));
    }
    restore_sector_sync_and_ecc(sector);
}
