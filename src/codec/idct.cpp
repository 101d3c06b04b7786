// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/idct.h"

#include "codec/dct_basis.h"
#include "codec/vector_clones.h"

namespace {

// The basis as floats, and the pattern of each coefficient.
struct Basis {
    float cosine[8][8];
    // The 64 output samples one coefficient of value 1 adds: for blocks
    // with few coefficients, summing these is cheaper than two passes.
    float pattern[64][64];
};

const Basis& basis()
{
    static Basis b;
    static bool made = [] {
        for (int u = 0; u < 8; u++) {
            for (int x = 0; x < 8; x++)
                b.cosine[u][x] = static_cast<float>(dct_basis(u, x));
        }
        for (int k = 0; k < 64; k++) {
            for (int y = 0; y < 8; y++) {
                for (int x = 0; x < 8; x++) {
                    b.pattern[k][8 * y + x] = b.cosine[k / 8][y] * b.cosine[k % 8][x];
                }
            }
        }
        return true;
    }();
    (void)made;
    return b;
}

// Eight samples + 128 as bytes: rounded to nearest, halves up, clamped.
// Written with comparisons rather than branches, so that the compiler
// does eight at once; the result is clamp_to_byte's (codec/byte_clamp.h).
inline void store_row(const float* s, uint8_t* out)
{
    for (int x = 0; x < 8; x++) {
        float t = s[x] + 128.5f;
        t = t < 0 ? 0 : t;
        t = t > 255 ? 255 : t;
        out[x] = static_cast<uint8_t>(static_cast<int>(t));
    }
}

}  // namespace

// Every sum below is taken over its terms in the same order as the plain
// two loops of the definition would take them (tests/codec checks it), so
// that the output is the same to the bit; only the loops are laid out
// eight samples wide, which the vector units take at once: with AVX2,
// where the processor has it, a whole row in one register (AVX2 brings no
// fused multiply-add, so every product is still rounded before its sum).
CODEC_AVX2_CLONES void idct_block(const int16_t* f, int nonzero, uint8_t* out, int stride)
{
    if (nonzero == 0 || (nonzero == 1 && f[0] != 0)) {
        // A flat block: D / 2 exactly, halves rounded up.
        int v = ((f[0] + 1) >> 1) + 128;
        const uint8_t s = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 8; x++)
                out[y * stride + x] = s;
        }
        return;
    }
    const Basis& b = basis();
    if (nonzero <= 8) {
        float s[64] = {};
        for (int k = 0; k < 64; k++) {
            if (f[k] == 0)
                continue;
            const float c = f[k];
            const float* p = b.pattern[k];
            for (int i = 0; i < 64; i++)
                s[i] += c * p[i];
        }
        for (int y = 0; y < 8; y++)
            store_row(s + 8 * y, out + y * stride);
        return;
    }
    // Rows first (over u), then columns (over v); rows of zeros are skipped.
    float rows[8][8];
    int used[8];
    int count = 0;
    for (int v = 0; v < 8; v++) {
        const int16_t* in = f + 8 * v;
        bool any = false;
        for (int u = 0; u < 8; u++)
            any |= in[u] != 0;
        if (!any)
            continue;
        float sum[8] = {};
        for (int u = 0; u < 8; u++) {
            const float c = in[u];
            for (int x = 0; x < 8; x++)
                sum[x] += c * b.cosine[u][x];
        }
        for (int x = 0; x < 8; x++)
            rows[v][x] = sum[x];
        used[count++] = v;
    }
    for (int y = 0; y < 8; y++) {
        float s[8] = {};
        for (int i = 0; i < count; i++) {
            const int v = used[i];
            const float c = b.cosine[v][y];
            for (int x = 0; x < 8; x++)
                s[x] += c * rows[v][x];
        }
        store_row(s, out + y * stride);
    }
}
