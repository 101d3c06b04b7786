// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/sector_ecc_wide.h"

#include <string.h>

#if defined(__x86_64__)
#include <immintrin.h>

namespace {

// The region's layout as in sector_ecc.cpp: 24 rows of 86 bytes, P as
// rows 24 and 25, Q's 52 diagonals of 43 two-byte words through all 26.
enum { P_PARITY = 2064, Q_PARITY = 2236, COVERED = 2236, P_PAIRS = 86, P_BYTES = 24, Q_PAIRS = 52, Q_BYTES = 43 };
enum { LANES = 64, ROWS = P_BYTES + 2, ROW_WORDS = P_PAIRS / 2, REGION_WORDS = ROWS * ROW_WORDS };

constexpr unsigned twice(unsigned x)
{
    return (x & 0x80 ? (x << 1) ^ 0x11D : x << 1) & 0xFF;
}

// The 8 x 8 bit matrix of a map of bytes that is linear over GF(2), as
// GF2P8AFFINEQB takes it: byte 7 - i holds the input bits that make
// output bit i.
constexpr uint64_t matrix_of(unsigned (*map)(unsigned))
{
    uint64_t m = 0;
    for (int i = 0; i < 8; i++) {
        uint64_t row = 0;
        for (int j = 0; j < 8; j++) {
            row |= static_cast<uint64_t>(map(1u << j) >> i & 1) << j;
        }
        m |= row << (8 * (7 - i));
    }
    return m;
}

constexpr unsigned times4(unsigned x)
{
    return twice(twice(x));
}

// The x with x * 3 = y, 3 being 2 + 1: found by trying every x.
constexpr unsigned by3(unsigned y)
{
    for (unsigned x = 0; x < 256; x++) {
        if ((x ^ twice(x)) == y) {
            return x;
        }
    }
    return 0;
}

constexpr uint64_t TIMES2 = matrix_of(twice);
constexpr uint64_t TIMES4 = matrix_of(times4);
constexpr uint64_t BY3 = matrix_of(by3);

#define WIDE_GFNI __attribute__((target("avx512f,avx512bw,avx512vbmi,gfni")))

WIDE_GFNI inline __m512i times(__m512i v, uint64_t matrix)
{
    return _mm512_gf2p8affine_epi64_epi8(v, _mm512_set1_epi64(static_cast<long long>(matrix)), 0);
}

// A codeword's pair (a, b) from its Horner sum H and byte sum S: a * 3 =
// S + 4 H, b = S + a (sector_ecc.cpp).
WIDE_GFNI inline void make_pairs(__m512i horner, __m512i sum, __m512i* a, __m512i* b)
{
    *a = times(_mm512_xor_si512(times(horner, TIMES4), sum), BY3);
    *b = _mm512_xor_si512(sum, *a);
}

// P: columns 0-63 and 64-85 of each row side by side; the second vector
// reaches past the columns, still inside the region, and its extra lanes
// are dropped.
WIDE_GFNI void p_parity(const uint8_t* region, uint8_t* parity)
{
    __m512i h0 = _mm512_setzero_si512(), h1 = h0, s0 = h0, s1 = h0;
    for (int j = 0; j < P_BYTES; j++) {
        const __m512i x0 = _mm512_loadu_si512(region + P_PAIRS * j);
        const __m512i x1 = _mm512_loadu_si512(region + P_PAIRS * j + LANES);
        h0 = _mm512_xor_si512(times(h0, TIMES2), x0);
        h1 = _mm512_xor_si512(times(h1, TIMES2), x1);
        s0 = _mm512_xor_si512(s0, x0);
        s1 = _mm512_xor_si512(s1, x1);
    }
    __m512i a0, b0, a1, b1;
    make_pairs(h0, s0, &a0, &b0);
    make_pairs(h1, s1, &a1, &b1);
    const __mmask64 rest = (__mmask64{1} << (P_PAIRS - LANES)) - 1;
    _mm512_storeu_si512(parity, a0);
    _mm512_mask_storeu_epi8(parity + LANES, rest, a1);
    _mm512_storeu_si512(parity + P_PAIRS, b0);
    _mm512_mask_storeu_epi8(parity + P_PAIRS + LANES, rest, b1);
}

// Q: as sector_ecc.cpp walks eight diagonals in a 16-byte vector, 32
// words of a 64-byte load from word 43k + 44s hold word s + u of diagonal
// k - u (mod 26) in word u; with k = 25 one load a step walks all 26
// diagonals (words 26 to 31 walk diagonals again and are dropped), s from
// -31 to 42.
enum { LANE_WORDS = LANES / 2, FIRST_STEP = 1 - LANE_WORDS, STEPS = Q_BYTES - FIRST_STEP, LAST_DIAGONAL = ROWS - 1 };

struct QWalk {
    uint16_t at[STEPS];     // byte offset of each load
    uint64_t own[STEPS];    // lanes whose word is their diagonal's
    uint64_t going[STEPS];  // lanes that have not passed their word 42
    uint8_t order[LANES];   // the lane of each Q byte, for the first 52
    constexpr QWalk() : at(), own(), going(), order()
    {
        for (int step = 0; step < STEPS; step++) {
            const int s = step + FIRST_STEP;
            const int word = ROW_WORDS * LAST_DIAGONAL + (ROW_WORDS + 1) * s + REGION_WORDS;
            at[step] = static_cast<uint16_t>(2 * (word % REGION_WORDS));
            for (int u = 0; u < LANE_WORDS; u++) {
                if (s + u >= 0 && s + u < Q_BYTES) {
                    own[step] |= uint64_t{3} << (2 * u);
                }
                if (s + u < Q_BYTES) {
                    going[step] |= uint64_t{3} << (2 * u);
                }
            }
        }
        for (int q = 0; q < Q_PAIRS; q++) {
            order[q] = static_cast<uint8_t>(2 * (LAST_DIAGONAL - q / 2) + q % 2);
        }
    }
};

constexpr QWalk Q_WALK;

WIDE_GFNI void q_parity(const uint8_t* region, uint8_t* parity)
{
    // The region once more with its first vector after its end, for the
    // loads that wrap round.
    alignas(64) uint8_t ring[COVERED + LANES];
    memcpy(ring, region, COVERED);
    memcpy(ring + COVERED, region, LANES);
    const QWalk& walk = Q_WALK;
    __m512i horner = _mm512_setzero_si512(), sum = horner;
    for (int step = 0; step < STEPS; step++) {
        const __m512i x = _mm512_maskz_loadu_epi8(walk.own[step], ring + walk.at[step]);
        horner = _mm512_xor_si512(_mm512_mask_mov_epi8(horner, walk.going[step], times(horner, TIMES2)), x);
        sum = _mm512_xor_si512(sum, x);
    }
    __m512i a, b;
    make_pairs(horner, sum, &a, &b);
    const __m512i order = _mm512_loadu_si512(walk.order);
    const __mmask64 pairs = (__mmask64{1} << Q_PAIRS) - 1;
    _mm512_mask_storeu_epi8(parity, pairs, _mm512_maskz_permutexvar_epi8(pairs, order, a));
    _mm512_mask_storeu_epi8(parity + Q_PAIRS, pairs, _mm512_maskz_permutexvar_epi8(pairs, order, b));
}

}  // namespace

bool parity_wide_available()
{
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni");
}

void make_parity_wide(uint8_t* region)
{
    p_parity(region, region + P_PARITY);
    q_parity(region, region + Q_PARITY);
}

#else

bool parity_wide_available()
{
    return false;
}

void make_parity_wide(uint8_t*) {}

#endif
