// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/sector_ecc.h"

#include <string.h>

namespace {

// The parity covers the sector from its header on; P's bytes follow the
// 24 rows, Q's follow P's.
enum { COVERED_FROM = 12, HEADER = 4, P_PARITY = 2076 - COVERED_FROM, Q_PARITY = 2248 - COVERED_FROM, COVERED = 2236 };

// Each parity pair (a, b) over bytes x_0 .. x_{n-1} has b + a = the sum S
// of the bytes and a * 3 = S plus 2^2 times H, H = the bytes' sum by
// Horner's rule, x_j times 2^(n-1-j). Horner's rule runs on eight pairs at
// once, a byte of a 64-bit word each.
enum { P_PAIRS = 86, P_BYTES = 24, Q_PAIRS = 52, Q_BYTES = 43, LANES = 8 };

constexpr uint8_t twice(unsigned x)
{
    return static_cast<uint8_t>(x & 0x80 ? (x << 1) ^ 0x11D : x << 1);
}

struct Field {
    uint8_t by3[256];    // the x with x * 3 = y
    uint8_t power[255];  // 2^k
    uint8_t log[256];    // the k with 2^k = y, for y > 0
    constexpr Field() : by3(), power(), log()
    {
        unsigned p = 1;
        for (int k = 0; k < 255; k++) {
            power[k] = static_cast<uint8_t>(p);
            log[p] = static_cast<uint8_t>(k);
            p = twice(p);
        }
        for (unsigned x = 0; x < 256; x++) {
            by3[x ^ twice(x)] = static_cast<uint8_t>(x);
        }
    }
};

constexpr Field FIELD;

const Field& field()
{
    return FIELD;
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

// Where byte i of codeword w of a family lies in the covered bytes.
struct Family {
    int words;
    int length;
    int (*place)(int w, int i);
};

int p_place(int m, int i)
{
    return m + P_PAIRS * i;  // its pair are rows 24 and 25
}

int q_place(int q, int i)
{
    if (i < Q_BYTES) {
        return (P_PAIRS * (q / 2) + q % 2 + 88 * i) % COVERED;
    }
    return Q_PARITY + q + Q_PAIRS * (i - Q_BYTES);  // its pair, after P
}

const Family P_FAMILY = {P_PAIRS, P_BYTES + 2, p_place};
const Family Q_FAMILY = {Q_PAIRS, Q_BYTES + 2, q_place};

struct PassCount {
    int wrong = 0;    // codewords that did not hold
    int changed = 0;  // bytes corrected
};

// Checks each codeword of the family and corrects those with one wrong
// byte: an error e at byte i leaves the sums S0 = e and S1 = e 2^(n-1-i).
// Bytes below `fixed_below` are known and never corrected.
void correct_family(const Family& family, uint8_t* covered, int fixed_below, PassCount* count)
{
    const Field& f = field();
    for (int w = 0; w < family.words; w++) {
        uint8_t s0 = 0, s1 = 0;
        for (int i = 0; i < family.length; i++) {
            const uint8_t c = covered[family.place(w, i)];
            s0 ^= c;
            s1 = static_cast<uint8_t>(twice(s1) ^ c);
        }
        if (s0 == 0 && s1 == 0) {
            continue;
        }
        count->wrong++;
        if (s0 == 0 || s1 == 0) {
            continue;  // two errors or more
        }
        const int from_end = (f.log[s1] - f.log[s0] + 255) % 255;
        if (from_end >= family.length) {
            continue;
        }
        const int at = family.place(w, family.length - 1 - from_end);
        if (at < fixed_below) {
            continue;
        }
        covered[at] ^= s0;
        count->changed++;
    }
}

}  // namespace

void make_sector_parity(uint8_t* sector, int mode)
{
    // A Mode 2 sector's header counts as zeros; the region holds P once made.
    uint8_t* region = sector + COVERED_FROM;
    uint8_t header[HEADER];
    memcpy(header, region, HEADER);
    if (mode == 2) {
        memset(region, 0, HEADER);
    }
    p_parity(region, region + P_PARITY);
    q_parity(region, region + Q_PARITY);
    memcpy(region, header, HEADER);
}

int mend_sector_parity(uint8_t* sector, int mode)
{
    // Rounds after which a sector that still changes is given up on; one
    // or two mend all that can be mended.
    enum { ROUNDS = 8 };
    uint8_t* covered = sector + COVERED_FROM;
    uint8_t header[HEADER];
    memcpy(header, covered, HEADER);
    const int fixed_below = mode == 2 ? HEADER : 0;
    if (mode == 2) {
        memset(covered, 0, HEADER);
    }
    int changed = 0;
    bool whole = false;
    for (int round = 0; round < ROUNDS && !whole; round++) {
        PassCount count;
        correct_family(P_FAMILY, covered, fixed_below, &count);
        correct_family(Q_FAMILY, covered, fixed_below, &count);
        changed += count.changed;
        whole = count.wrong == 0;
        if (count.changed == 0) {
            break;
        }
    }
    if (mode == 2) {
        memcpy(covered, header, HEADER);
    }
    return whole ? changed : -1;
}
