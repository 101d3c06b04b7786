// SPDX-License-Identifier: GPL-3.0-or-later
// The strip encoder's pieces: what it measures is what it writes, a scale
// per strip, the quantiser tables in the first strip only, and null runs.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "codec/strip_decoder.h"
#include "codec/strip_encoder.h"
#include "codec/strip_format.h"
#include "test_content.h"

namespace {

Picture decode_chunk(const std::vector<uint8_t>& chunk, int strips, RainbowState& state)
{
    Picture p;
    picture_resize(p, strips);
    const FrameResult r = decode_frame(state, chunk.data(), chunk.size(), p);
    EXPECT_EQ(r.damaged_strips, 0) << r.why;
    EXPECT_FALSE(r.extra_strips) << r.why;
    return p;
}

double strip_psnr(const Picture& a, const Picture& b, int strip)
{
    double sum = 0;
    const size_t from = static_cast<size_t>(strip) * STRIP_LINES * PICTURE_WIDTH;
    for (size_t i = from; i < from + STRIP_LINES * PICTURE_WIDTH; i++)
        sum += (a.y[i] - b.y[i]) * (a.y[i] - b.y[i]);
    const double mse = sum / (STRIP_LINES * PICTURE_WIDTH);
    return mse == 0 ? 99 : 10 * log10(255.0 * 255.0 / mse);
}

TEST(StripEncoder, MeasuresTheBytesItWritesAtEveryFactor)
{
    const Picture p = test_picture(5, 2);
    const QuantiserSet& q = common_quantiser_set();
    StripCoefficients c;
    StripCosts costs;
    BitWriter bits;
    for (int strip = 0; strip < 2; strip++) {
        strip_transform(p, strip, c);
        strip_measure(c, q, strip == 0, costs);
        for (int factor = 0; factor < RESCALE_FACTORS; factor++) {
            std::vector<uint8_t> chunk;
            strip_append(chunk, c, q, factor, strip == 0, bits);
            EXPECT_EQ(chunk.size(), costs.bytes[factor]) << "strip " << strip << " factor " << factor;
            EXPECT_EQ(chunk.size() % 2, 0u);
        }
        EXPECT_GT(costs.bytes[0], costs.bytes[15]);
        EXPECT_LT(costs.error[0], costs.error[15]);
    }
}

TEST(StripEncoder, TalliesTheBytesOfTheSameBitsStuffingIncluded)
{
    // Runs of 1 bits make FF bytes at every alignment; the writer stuffs a
    // 00 after each, and the tally counts both, as does the tally without
    // a branch of the values that fit their bits.
    // Both are held to the bytes of the same bits packed one at a time.
    uint32_t seed = 12345;
    for (int trial = 0; trial < 200; trial++) {
        BitWriter w;
        BitTally t, fit;
        std::vector<int> one_by_one;
        const int puts = trial % 50;
        for (int i = 0; i < puts; i++) {
            seed = seed * 1103515245u + 12345u;
            const int bits = 1 + static_cast<int>((seed >> 8) % 32);
            const uint32_t value = (seed >> 16) % 4 ? 0xFFFFFFFFu : seed;
            bit_writer_put(w, value, bits);
            bit_tally_put(t, value, bits);
            bit_tally_put_fit(fit, static_cast<uint32_t>(value & ((1ull << bits) - 1)), bits);
            for (int b = bits - 1; b >= 0; b--)
                one_by_one.push_back((value >> b) & 1);
        }
        bit_writer_finish(w);
        std::vector<uint8_t> expected;
        for (size_t i = 0; i < one_by_one.size(); i += 8) {
            int byte = 0;
            for (size_t b = i; b < i + 8; b++)
                byte = byte << 1 | (b < one_by_one.size() ? one_by_one[b] : 0);
            expected.push_back(static_cast<uint8_t>(byte));
            if (byte == 0xFF)
                expected.push_back(0);
        }
        ASSERT_EQ(w.bytes, expected) << "trial " << trial;
        ASSERT_EQ(bit_tally_finish(t), w.bytes.size()) << "trial " << trial;
        ASSERT_EQ(bit_tally_finish(fit), w.bytes.size()) << "trial " << trial;
    }
}

// Pictures whose strips take every path of the coder: the test picture,
// grain fine enough to make FF bytes, flat white, and null runs.
Picture measured_picture(int kind)
{
    Picture p = test_picture(3, 2);
    uint32_t seed = 99;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (size_t i = 0; i < p.y.size(); i++) {
        if (kind == 1)
            p.y[i] = static_cast<uint8_t>(next() >> 24);
        if (kind == 2)
            p.y[i] = 255;
    }
    for (size_t i = 0; i < p.u.size(); i++) {
        if (kind == 1)
            p.u[i] = static_cast<uint8_t>(next() >> 24);
        if (kind == 2)
            p.u[i] = p.v[i] = 128;
    }
    return p;
}

TEST(StripEncoder, MeasuresExactlyWhatItWritesOnEveryKindOfStrip)
{
    const QuantiserSet& q = common_quantiser_set();
    bool stuffed = false;
    for (int kind = 0; kind < 4; kind++) {
        const Picture p = measured_picture(kind);
        StripCoefficients c;
        StripCosts costs;
        BitWriter bits;
        for (int strip = 0; strip < 2; strip++) {
            strip_transform(p, strip, c);
            if (kind == 3)
                strip_mark_null(p, strip, p.y[0], p.u[0], p.v[0], 40, c);
            strip_measure(c, q, strip == 0, costs);
            for (int factor = 0; factor < RESCALE_FACTORS; factor++) {
                const float error = static_cast<float>(strip_entropy(c, q, factor, bits));
                stuffed = stuffed || bits.bytes.size() > bits.unstuffed;
                std::vector<uint8_t> chunk;
                strip_append(chunk, c, q, factor, strip == 0, bits);
                EXPECT_EQ(chunk.size(), costs.bytes[factor]) << "kind " << kind << " factor " << factor;
                EXPECT_EQ(error, costs.error[factor]) << "kind " << kind << " factor " << factor;
            }
        }
    }
    EXPECT_TRUE(stuffed);
}

TEST(StripEncoder, TablesInTheFirstStripAndAFactorPerStrip)
{
    const Picture p = test_picture(7, 3);
    const uint8_t factors[3] = {1, 15, 4};
    const std::vector<uint8_t> chunk = encode_picture_scaled(p, factors);
    EXPECT_EQ(chunk[1], STRIP_DCT_TABLES);
    const size_t second = STRIP_HEADER_SIZE + ((chunk[2] << 8) | chunk[3]) + STRIP_GUARD_BYTES;
    ASSERT_LT(second + 1, chunk.size());
    EXPECT_EQ(chunk[second], STRIP_MARKER);
    EXPECT_EQ(chunk[second + 1], STRIP_DCT);
    RainbowState state;
    const Picture d = decode_chunk(chunk, 3, state);
    // The finest strip comes out best, the coarsest worst.
    EXPECT_GT(strip_psnr(p, d, 0), strip_psnr(p, d, 2));
    EXPECT_GT(strip_psnr(p, d, 2), strip_psnr(p, d, 1));
    EXPECT_GT(strip_psnr(p, d, 1), 30);
}

TEST(StripEncoder, NullRunsShowTheNullColourForFewerBytes)
{
    Picture p = test_picture(2, 1);
    // Macroblocks 0-2 and 9 black, as letterbox bars are.
    for (int mb : {0, 1, 2, 9}) {
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                p.y[y * PICTURE_WIDTH + mb * 16 + x] = 0;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                p.u[y * 128 + mb * 8 + x] = 128;
                p.v[y * 128 + mb * 8 + x] = 128;
            }
    }
    const QuantiserSet& q = common_quantiser_set();
    StripCoefficients c;
    BitWriter bits;
    strip_transform(p, 0, c);
    std::vector<uint8_t> plain;
    strip_append(plain, c, q, 4, true, bits);
    strip_mark_null(p, 0, 0, 128, 128, 1, c);
    EXPECT_EQ(c.null_macroblocks, (1u << 0) | (1u << 1) | (1u << 2) | (1u << 9));
    std::vector<uint8_t> with_runs;
    strip_append(with_runs, c, q, 4, true, bits);
    EXPECT_LT(with_runs.size(), plain.size());
    RainbowState state;  // null colour black, as homebrew players set it
    const Picture d = decode_chunk(with_runs, 1, state);
    for (int mb : {0, 1, 2, 9})
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                ASSERT_EQ(d.y[y * PICTURE_WIDTH + mb * 16 + x], 0);
    EXPECT_GT(strip_psnr(p, d, 0), 30);
}

}  // namespace
