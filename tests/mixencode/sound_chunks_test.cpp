// SPDX-License-Identifier: GPL-3.0-or-later
// The sound chunk sizes: each frame's chunk holds the samples of its time
// by a running count, to the sample.
#include <gtest/gtest.h>

#include <math.h>

#include <set>

#include "mixencode/sound_chunks.h"

namespace {

SoundLayout layout(unsigned code, bool stereo, unsigned fps)
{
    SoundLayout l;
    l.present = true;
    l.stereo = stereo;
    l.rate = adpcm_rate(code);
    l.fps = fps;
    return l;
}

TEST(SoundChunks, At15734HzAnd30FpsMonoChunksTakeTwoSizes)
{
    const SoundLayout l = layout(3, false, 30);
    std::set<uint32_t> sizes;
    for (uint64_t f = 0; f < 3000; f++)
        sizes.insert(sound_chunk_bytes(l, f));
    EXPECT_EQ(sizes, (std::set<uint32_t>{262, 263}));
}

struct ChunkCase {
    unsigned code;
    bool stereo;
    unsigned fps;
};

void PrintTo(const ChunkCase& c, std::ostream* os)
{
    *os << "code_" << c.code << (c.stereo ? "_stereo_" : "_mono_") << c.fps << "_fps";
}

class Chunks : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(Chunks, TrackTheFrameTimesToTheSample)
{
    const ChunkCase& c = GetParam();
    const SoundLayout l = layout(c.code, c.stereo, c.fps);
    const double rate = static_cast<double>(l.rate.numerator) / l.rate.denominator;
    uint64_t through = 0;
    // A stereo chunk is whole groups of 4 samples a channel, a mono one
    // whole bytes of 2: the count is the nearest such, half a unit off at
    // most.
    const double unit = c.stereo ? 4 : 2;
    for (uint64_t f = 0; f < 20000; f++) {
        const uint32_t bytes = sound_chunk_bytes(l, f);
        ASSERT_EQ(bytes % (c.stereo ? 4 : 1), 0u);
        through += sound_chunk_samples(l, f);
        ASSERT_EQ(through, sound_samples_through(l, f + 1));
        ASSERT_EQ(bytes, sound_chunk_samples(l, f) / 2 * (c.stereo ? 2 : 1));
        const double exact = rate * static_cast<double>(f + 1) / c.fps;
        ASSERT_LE(fabs(static_cast<double>(through) - exact), unit / 2 + 1e-6) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Chunks,
                         ::testing::Values(ChunkCase{1, false, 15}, ChunkCase{2, true, 15}, ChunkCase{3, false, 30},
                                           ChunkCase{3, true, 30}, ChunkCase{4, false, 24}, ChunkCase{4, true, 60}),
                         ::testing::PrintToStringParamName());

// The count is the nearest unit of frames x N / (D x fps), worked out in
// 64 bits by parts; where the product itself fits in 64 bits it must be
// that of the plain formula.
TEST(SoundChunks, CountIsThePlainFormulasWhereThatFits)
{
    for (unsigned code = ADPCM_RATE_CODE_FIRST; code <= ADPCM_RATE_CODE_LAST; code++) {
        for (bool stereo : {false, true}) {
            for (unsigned fps : {1u, 15u, 30u, 255u}) {
                const SoundLayout l = layout(code, stereo, fps);
                const uint64_t unit = stereo ? 4 : 2;
                const uint64_t d = static_cast<uint64_t>(l.rate.denominator) * fps * unit;
                for (uint64_t frames = 0; frames < (1ull << 31); frames = frames * 3 + 7) {
                    const uint64_t plain = (2 * frames * l.rate.numerator + d) / (2 * d) * unit;
                    ASSERT_EQ(sound_samples_through(l, frames), plain)
                        << "code " << code << (stereo ? " stereo" : " mono") << " fps " << fps << " frames " << frames;
                }
            }
        }
    }
}

TEST(SoundChunks, NoSoundIsNoBytes)
{
    SoundLayout l;
    EXPECT_EQ(sound_chunk_bytes(l, 5), 0u);
}

}  // namespace
