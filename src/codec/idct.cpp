// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/idct.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/dct_basis.h"
#include "codec/vector_clones.h"

namespace {

// Eight floats, one row of samples: the compiler's vectors, which the
// AVX2 copy holds in one register and the plain one in two.
typedef float Row __attribute__((vector_size(32)));
typedef int32_t RowInt __attribute__((vector_size(32)));
typedef int16_t RowShort __attribute__((vector_size(16)));

// The basis as rows of floats, and the pattern of each coefficient.
struct Basis {
    Row cosine[8];       // cosine[u][x]
    float column[8][8];  // column[v][y], the same values, taken one at a time
    // The 64 output samples one coefficient of value 1 adds: for blocks
    // with few coefficients, summing these is cheaper than two passes.
    Row pattern[64][8];
};

const Basis& basis()
{
    static Basis b;
    static bool made = [] {
        float c[8][8];
        for (int u = 0; u < 8; u++) {
            for (int x = 0; x < 8; x++)
                c[u][x] = static_cast<float>(dct_basis(u, x));
        }
        memcpy(b.column, c, sizeof c);
        for (int u = 0; u < 8; u++) {
            for (int x = 0; x < 8; x++)
                b.cosine[u][x] = c[u][x];
        }
        for (int k = 0; k < 64; k++) {
            for (int y = 0; y < 8; y++) {
                for (int x = 0; x < 8; x++)
                    b.pattern[k][y][x] = c[k / 8][y] * c[k % 8][x];
            }
        }
        return true;
    }();
    (void)made;
    return b;
}

// Two rows of samples + 128 as bytes, rounded to nearest (halves up) and
// clamped as clamp_to_byte (codec/byte_clamp.h) makes each: truncated to
// whole numbers, which no sum here takes past 32 bits, then narrowed to
// 0..255 by the saturating packs.
inline void store_rows(const Row& a, const Row& b, uint8_t* out, int stride)
{
    const RowInt whole_a = __builtin_convertvector(a + 128.5f, RowInt);
    const RowInt whole_b = __builtin_convertvector(b + 128.5f, RowInt);
#if defined(__SSE2__)
    __m128i halves[4];
    memcpy(&halves[0], &whole_a, sizeof whole_a);
    memcpy(&halves[2], &whole_b, sizeof whole_b);
    const __m128i bytes =
        _mm_packus_epi16(_mm_packs_epi32(halves[0], halves[1]), _mm_packs_epi32(halves[2], halves[3]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + stride), _mm_unpackhi_epi64(bytes, bytes));
#else
    for (int x = 0; x < 8; x++) {
        out[x] = static_cast<uint8_t>(whole_a[x] < 0 ? 0 : (whole_a[x] > 255 ? 255 : whole_a[x]));
        out[stride + x] = static_cast<uint8_t>(whole_b[x] < 0 ? 0 : (whole_b[x] > 255 ? 255 : whole_b[x]));
    }
#endif
}

}  // namespace

// Every sample is the sum of the definition's terms in the definition's
// order: rows first (over u), then columns (over v); or, for a block of at
// most 8 values, each value's pattern in the order of the values. Only
// terms whose value is 0 are left out, and a term of 0 (of either sign)
// never changes a sum that goes on to have 128.5 added, so the bytes stay
// those of the plain sums (tests/codec checks it). The loops run eight
// samples wide, with AVX2 where the processor has it (AVX2 brings no fused
// multiply-add, so every product is still rounded before its sum).
CODEC_AVX2_CLONES void idct_block(const int16_t* f, uint64_t nonzero, uint8_t* out, int stride)
{
    if (nonzero == 0 || nonzero == 1) {
        // A flat block: D / 2 exactly, halves rounded up.
        int v = ((f[0] + 1) >> 1) + 128;
        const uint8_t s = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        for (int y = 0; y < 8; y++)
            memset(out + y * stride, s, 8);
        return;
    }
    const Basis& b = basis();
    // The eight rows of sums, named so that they stay in registers.
    Row s0 = {}, s1 = {}, s2 = {}, s3 = {}, s4 = {}, s5 = {}, s6 = {}, s7 = {};
    if (__builtin_popcountll(nonzero) <= 8) {
        for (uint64_t left = nonzero; left != 0; left &= left - 1) {
            const int k = __builtin_ctzll(left);
            const float c = f[k];
            const Row* p = b.pattern[k];
            s0 += c * p[0];
            s1 += c * p[1];
            s2 += c * p[2];
            s3 += c * p[3];
            s4 += c * p[4];
            s5 += c * p[5];
            s6 += c * p[6];
            s7 += c * p[7];
        }
    } else {
        for (int v = 0; v < 8; v++) {
            if (((nonzero >> (8 * v)) & 0xFF) == 0)
                continue;
            RowShort in;
            memcpy(&in, f + 8 * v, sizeof in);
            const Row values = __builtin_convertvector(in, Row);
            Row row = values[0] * b.cosine[0];
            for (int u = 1; u < 8; u++)
                row += values[u] * b.cosine[u];
            const float* c = b.column[v];
            s0 += c[0] * row;
            s1 += c[1] * row;
            s2 += c[2] * row;
            s3 += c[3] * row;
            s4 += c[4] * row;
            s5 += c[5] * row;
            s6 += c[6] * row;
            s7 += c[7] * row;
        }
    }
    store_rows(s0, s1, out, stride);
    store_rows(s2, s3, out + 2 * stride, stride);
    store_rows(s4, s5, out + 4 * stride, stride);
    store_rows(s6, s7, out + 6 * stride, stride);
}
