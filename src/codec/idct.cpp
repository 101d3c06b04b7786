// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/idct.h"

#include <string.h>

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

// Eight samples + 128 as bytes: rounded to nearest, halves up, clamped,
// as clamp_to_byte (codec/byte_clamp.h) makes each one.
inline void store_row(const Row& s, uint8_t* out)
{
    const Row zero = {};
    const Row top = zero + 255.0f;
    Row t = s + 128.5f;
    t = t < zero ? zero : t;
    t = t > top ? top : t;
    const RowInt whole = __builtin_convertvector(t, RowInt);
    uint8_t bytes[8];
    for (int x = 0; x < 8; x++)
        bytes[x] = static_cast<uint8_t>(whole[x]);
    memcpy(out, bytes, 8);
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
    Row s[8] = {};
    if (__builtin_popcountll(nonzero) <= 8) {
        for (uint64_t left = nonzero; left != 0; left &= left - 1) {
            const int k = __builtin_ctzll(left);
            const float c = f[k];
            for (int y = 0; y < 8; y++)
                s[y] += c * b.pattern[k][y];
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
            for (int y = 0; y < 8; y++)
                s[y] += b.column[v][y] * row;
        }
    }
    for (int y = 0; y < 8; y++)
        store_row(s[y], out + y * stride);
}
