// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/idct.h"

#include "codec/byte_clamp.h"
#include "codec/dct_basis.h"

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

}  // namespace

void idct_block(const int16_t* f, int nonzero, uint8_t* out, int stride)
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
    float s[64];
    if (nonzero <= 8) {
        for (int i = 0; i < 64; i++)
            s[i] = 0;
        for (int k = 0; k < 64; k++) {
            if (f[k] == 0)
                continue;
            const float c = f[k];
            const float* p = b.pattern[k];
            for (int i = 0; i < 64; i++)
                s[i] += c * p[i];
        }
    } else {
        // Rows first (over u), then columns (over v); rows of zeros are skipped.
        float rows[8][8];
        bool row_used[8];
        for (int v = 0; v < 8; v++) {
            const int16_t* in = f + 8 * v;
            row_used[v] = false;
            for (int u = 0; u < 8; u++)
                row_used[v] |= in[u] != 0;
            if (!row_used[v])
                continue;
            for (int x = 0; x < 8; x++) {
                float sum = 0;
                for (int u = 0; u < 8; u++)
                    sum += in[u] * b.cosine[u][x];
                rows[v][x] = sum;
            }
        }
        for (int i = 0; i < 64; i++)
            s[i] = 0;
        for (int v = 0; v < 8; v++) {
            if (!row_used[v])
                continue;
            for (int y = 0; y < 8; y++) {
                const float c = b.cosine[v][y];
                for (int x = 0; x < 8; x++)
                    s[8 * y + x] += c * rows[v][x];
            }
        }
    }
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++)
            out[y * stride + x] = clamp_to_byte(s[8 * y + x], 128.5f);
    }
}
