// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/fdct.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/dct_basis.h"
#include "codec/vector_clones.h"

namespace {

// Eight floats side by side: one row of a block, every lane its own sum.
typedef float Lanes __attribute__((vector_size(32)));

// The basis with the transform's whole scale in it: rows, then columns,
// each times 1/4, give the JPEG FDCT's 1/4 and the chip's further 1/4.
// by_sample[x] holds c[u][x] for the eight u, for the rows' sums.
struct Basis {
    float c[8][8];
    Lanes by_sample[8];
    Basis()
    {
        for (int u = 0; u < 8; u++)
            for (int x = 0; x < 8; x++) {
                c[u][x] = static_cast<float>(dct_basis(u, x) / 4);
                by_sample[x][u] = c[u][x];
            }
    }
};

const Basis& basis()
{
    static const Basis b;
    return b;
}

// The transform of the 64 samples sample(y, x) gives. Each lane adds its
// products in the order the definition does, from x = 0 (or y = 0) up, so
// eight sums go at once and each is the plain one.
template <typename Sample> inline void transform(Sample sample, float* out)
{
    const Basis& b = basis();
    // Each row's 8 horizontal frequencies: lane u of row y.
    Lanes rows[8];
    for (int y = 0; y < 8; y++) {
        Lanes sum = {};
        for (int x = 0; x < 8; x++)
            sum += sample(y, x) * b.by_sample[x];
        rows[y] = sum;
    }
    // Then each column's: lane u of frequency v.
    for (int v = 0; v < 8; v++) {
        Lanes sum = {};
        for (int y = 0; y < 8; y++)
            sum += b.c[v][y] * rows[y];
        __builtin_memcpy(out + 8 * v, &sum, sizeof sum);
    }
}

}  // namespace

// Both built for AVX2 too, taken where the processor has it: AVX2 brings
// no fused multiply-add, so every product is rounded before its sum and
// the coefficients are the same to the bit (tests/codec checks it).
CODEC_AVX2_CLONES void fdct_block(const float* in, float* out)
{
    transform([in](int y, int x) { return in[8 * y + x]; }, out);
}

CODEC_AVX2_CLONES void fdct_samples(const uint8_t* samples, int stride, float* out)
{
    // A row's eight bytes as floats less 128, in one go rather than a
    // sample at a time.
    float rows[64];
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128 middle = _mm_set1_ps(128.0f);
    for (int y = 0; y < 8; y++) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + y * stride));
        const __m128i words = _mm_unpacklo_epi8(bytes, zero);
        _mm_storeu_ps(rows + 8 * y, _mm_sub_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)), middle));
        _mm_storeu_ps(rows + 8 * y + 4, _mm_sub_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(words, zero)), middle));
    }
#else
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            rows[8 * y + x] = static_cast<float>(samples[y * stride + x]) - 128.0f;
#endif
    transform([&rows](int y, int x) { return rows[8 * y + x]; }, out);
}
