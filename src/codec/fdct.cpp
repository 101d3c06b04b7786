// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/fdct.h"

#include "codec/dct_basis.h"
#include "codec/vector_clones.h"

namespace {

// The basis with the transform's whole scale in it: rows, then columns,
// each times 1/4, give the JPEG FDCT's 1/4 and the chip's further 1/4.
struct Basis {
    float c[8][8];
    Basis()
    {
        for (int u = 0; u < 8; u++)
            for (int x = 0; x < 8; x++)
                c[u][x] = static_cast<float>(dct_basis(u, x) / 4);
    }
};

const Basis& basis()
{
    static const Basis b;
    return b;
}

}  // namespace

// Built for AVX2 too, taken where the processor has it: AVX2 brings no
// fused multiply-add, so every product is rounded before its sum and the
// coefficients are the same to the bit (tests/codec checks it). Laid out
// eight frequencies wide, as the inverse transform is, it was slower.
CODEC_AVX2_CLONES void fdct_block(const float* in, float* out)
{
    // Separable: each row's 8 horizontal frequencies, then each column's.
    const Basis& b = basis();
    float rows[64];
    for (int y = 0; y < 8; y++)
        for (int u = 0; u < 8; u++) {
            float sum = 0;
            for (int x = 0; x < 8; x++)
                sum += in[8 * y + x] * b.c[u][x];
            rows[8 * y + u] = sum;
        }
    for (int v = 0; v < 8; v++)
        for (int u = 0; u < 8; u++) {
            float sum = 0;
            for (int y = 0; y < 8; y++)
                sum += b.c[v][y] * rows[8 * y + u];
            out[8 * v + u] = sum;
        }
}
