// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/sector_edc.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HAVE_CARRYLESS 1
#endif

namespace {

// The generator without its x^32 term, bit k the coefficient of x^k, and
// the same reversed, as a reflected CRC shifts it.
constexpr uint32_t GENERATOR = 0x8001801Bu;
constexpr uint32_t REFLECTED_GENERATOR = 0xD8018001u;

// Table k answers the EDC's change from a byte followed by k zero bytes,
// so that eight tables take eight bytes a step.
struct EdcTables {
    uint32_t by[8][256];
    constexpr EdcTables() : by()
    {
        for (uint32_t b = 0; b < 256; b++) {
            uint32_t edc = b;
            for (int bit = 0; bit < 8; bit++) {
                edc = (edc >> 1) ^ ((edc & 1) != 0 ? REFLECTED_GENERATOR : 0);
            }
            by[0][b] = edc;
        }
        for (int k = 1; k < 8; k++) {
            for (uint32_t b = 0; b < 256; b++) {
                by[k][b] = (by[k - 1][b] >> 8) ^ by[0][by[k - 1][b] & 0xFF];
            }
        }
    }
};

constexpr EdcTables TABLES;

uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The EDC continued from `edc` over bytes p[0..length-1].
uint32_t edc_by_table(uint32_t edc, const uint8_t* p, size_t length)
{
    const EdcTables& t = TABLES;
    for (; length >= 8; length -= 8, p += 8) {
        const uint32_t a = edc ^ le32(p), b = le32(p + 4);
        edc = t.by[7][a & 0xFF] ^ t.by[6][a >> 8 & 0xFF] ^ t.by[5][a >> 16 & 0xFF] ^ t.by[4][a >> 24] ^
              t.by[3][b & 0xFF] ^ t.by[2][b >> 8 & 0xFF] ^ t.by[1][b >> 16 & 0xFF] ^ t.by[0][b >> 24];
    }
    for (; length > 0; length--, p++) {
        edc = (edc >> 8) ^ t.by[0][(edc ^ *p) & 0xFF];
    }
    return edc;
}

#ifdef HAVE_CARRYLESS

// x^n modulo the generator, bit k the coefficient of x^k.
constexpr uint32_t x_to_the(int n)
{
    uint32_t r = 1;
    for (int i = 0; i < n; i++) {
        const bool carry = (r & 0x80000000u) != 0;
        r <<= 1;
        if (carry) {
            r ^= GENERATOR;
        }
    }
    return r;
}

// A polynomial of degree below 32 as a 64-bit reflected operand: x^k at
// bit 63 - k.
constexpr uint64_t reflected(uint32_t p)
{
    uint64_t r = 0;
    for (int k = 0; k < 32; k++) {
        if ((p >> k & 1) != 0) {
            r |= 1ULL << (63 - k);
        }
    }
    return r;
}

// Sixteen bytes loaded little-endian are a 128-bit reflected polynomial X,
// x^(127-k) at bit k: its low half H holds the high terms, X = H x^64 + L.
// Moving X on by d bits, X x^d = H x^(d+64) + L x^d, keeps the same
// remainder with each power taken modulo the generator; and a carry-less
// product of two reflected operands is their product times x, hence the
// powers one lower. A fold by d needs x^(d+63) for H and x^(d-1) for L.
struct Fold {
    uint64_t for_low_half;
    uint64_t for_high_half;
};
constexpr Fold FOLD_128 = {reflected(x_to_the(128 + 63)), reflected(x_to_the(128 - 1))};
constexpr Fold FOLD_512 = {reflected(x_to_the(512 + 63)), reflected(x_to_the(512 - 1))};
constexpr Fold FOLD_2048 = {reflected(x_to_the(2048 + 63)), reflected(x_to_the(2048 - 1))};

#define EDC_SSE __attribute__((target("pclmul,sse2")))

EDC_SSE inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    const __m128i from_h = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i from_l = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(from_h, from_l), next);
}

EDC_SSE inline __m128i constants(const Fold& f)
{
    return _mm_set_epi64x(static_cast<long long>(f.for_high_half), static_cast<long long>(f.for_low_half));
}

// The remainder x of the bytes before `in`, moved on over the whole
// 16-byte blocks of the `length` bytes from `in`; the last 16 bytes of
// remainder and the bytes left over go through the tables.
EDC_SSE uint32_t finish(__m128i x, const __m128i* in, size_t length)
{
    const __m128i k128 = constants(FOLD_128);
    for (; length >= 16; length -= 16, in++) {
        x = fold(x, k128, _mm_loadu_si128(in));
    }
    alignas(16) uint8_t rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
    const uint32_t edc = edc_by_table(0, rest, sizeof rest);
    return edc_by_table(edc, reinterpret_cast<const uint8_t*>(in), length);
}

// Four running remainders, 64 bytes apart, take 64 bytes a step; they are
// then folded into one. At least 64 bytes.
EDC_SSE uint32_t edc_carryless(const uint8_t* p, size_t length)
{
    const __m128i k512 = constants(FOLD_512), k128 = constants(FOLD_128);
    const __m128i* in = reinterpret_cast<const __m128i*>(p);
    __m128i x0 = _mm_loadu_si128(in), x1 = _mm_loadu_si128(in + 1);
    __m128i x2 = _mm_loadu_si128(in + 2), x3 = _mm_loadu_si128(in + 3);
    in += 4;
    length -= 64;
    for (; length >= 64; length -= 64, in += 4) {
        x0 = fold(x0, k512, _mm_loadu_si128(in));
        x1 = fold(x1, k512, _mm_loadu_si128(in + 1));
        x2 = fold(x2, k512, _mm_loadu_si128(in + 2));
        x3 = fold(x3, k512, _mm_loadu_si128(in + 3));
    }
    return finish(fold(fold(fold(x0, k128, x1), k128, x2), k128, x3), in, length);
}

#define EDC_WIDE __attribute__((target("avx512f,vpclmulqdq,pclmul,sse2")))

inline EDC_WIDE __m512i fold_wide(__m512i x, __m512i k, __m512i next)
{
    const __m512i from_h = _mm512_clmulepi64_epi128(x, k, 0x00);
    const __m512i from_l = _mm512_clmulepi64_epi128(x, k, 0x11);
    return _mm512_ternarylogic_epi64(from_h, from_l, next, 0x96);  // the three xored
}

inline EDC_WIDE __m512i wide_constants(const Fold& f)
{
    const long long high = static_cast<long long>(f.for_high_half), low = static_cast<long long>(f.for_low_half);
    return _mm512_set_epi64(high, low, high, low, high, low, high, low);
}

// Each 512-bit register holds four neighbouring 16-byte remainders, folded
// by one instruction; four registers, 64 bytes apart, take 256 bytes a
// step. At the end each register is folded into the next, and the last
// one's four lanes into one. At least 256 bytes.
EDC_WIDE uint32_t edc_carryless_wide(const uint8_t* p, size_t length)
{
    const __m512i k2048 = wide_constants(FOLD_2048), k512 = wide_constants(FOLD_512);
    const __m128i k128 = constants(FOLD_128);
    __m512i x0 = _mm512_loadu_si512(p), x1 = _mm512_loadu_si512(p + 64);
    __m512i x2 = _mm512_loadu_si512(p + 128), x3 = _mm512_loadu_si512(p + 192);
    p += 256;
    length -= 256;
    for (; length >= 256; length -= 256, p += 256) {
        x0 = fold_wide(x0, k2048, _mm512_loadu_si512(p));
        x1 = fold_wide(x1, k2048, _mm512_loadu_si512(p + 64));
        x2 = fold_wide(x2, k2048, _mm512_loadu_si512(p + 128));
        x3 = fold_wide(x3, k2048, _mm512_loadu_si512(p + 192));
    }
    alignas(64) __m128i lane[4];
    _mm512_store_si512(lane, fold_wide(fold_wide(fold_wide(x0, k512, x1), k512, x2), k512, x3));
    return finish(fold(fold(fold(lane[0], k128, lane[1]), k128, lane[2]), k128, lane[3]),
                  reinterpret_cast<const __m128i*>(p), length);
}

#endif

}  // namespace

bool edc_way_available(EdcWay way)
{
    switch (way) {
    case EDC_BY_TABLE: return true;
#ifdef HAVE_CARRYLESS
    case EDC_CARRYLESS: return __builtin_cpu_supports("pclmul");
    case EDC_CARRYLESS_WIDE:
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("vpclmulqdq");
#endif
    default: return false;
    }
}

uint32_t sector_edc_with(EdcWay way, const uint8_t* bytes, size_t length)
{
#ifdef HAVE_CARRYLESS
    if (way == EDC_CARRYLESS_WIDE && length >= 256) {
        return edc_carryless_wide(bytes, length);
    }
    if (way != EDC_BY_TABLE && length >= 64) {
        return edc_carryless(bytes, length);
    }
#endif
    (void)way;
    return edc_by_table(0, bytes, length);
}

uint32_t sector_edc(const uint8_t* bytes, size_t length)
{
    static const EdcWay fastest = edc_way_available(EDC_CARRYLESS_WIDE) ? EDC_CARRYLESS_WIDE
                                  : edc_way_available(EDC_CARRYLESS)    ? EDC_CARRYLESS
                                                                        : EDC_BY_TABLE;
    return sector_edc_with(fastest, bytes, length);
}
