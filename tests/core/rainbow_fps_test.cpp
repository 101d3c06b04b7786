// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/movie/fps.h"
#include "core/movie/rainbow.h"
#include "fake_platform.h"
#include "movie_model.h"

namespace {

uint8_t count_whole(const std::vector<uint8_t>& chunk)
{
    RainbowCounter c;
    rainbow_begin(&c);
    rainbow_feed(&c, chunk.data(), static_cast<uint32_t>(chunk.size()));
    return c.count;
}

std::vector<uint8_t> bytes(std::initializer_list<int> list)
{
    std::vector<uint8_t> out;
    for (int b : list) {
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

std::vector<uint8_t> repeated_segments(int segments)
{
    std::vector<uint8_t> chunk = {0x12, 0x34};
    for (int i = 0; i < segments; ++i) {
        chunk.insert(chunk.end(), {0x00, 0x00, 0xFF, 0x00});
    }
    return chunk;
}

TEST(RainbowCount, KnownChunks)
{
    std::vector<uint8_t> long_length(100, 0);
    long_length[2] = 0x7F;
    long_length[3] = 0xFF;
    std::vector<uint8_t> max_length(32767, 0xFF);
    max_length[2] = 0xFF;
    max_length[3] = 0xFF;
    struct {
        const char* name;
        std::vector<uint8_t> chunk;
        uint8_t count;
    } cases[] = {
        {"empty", {}, 1},
        {"1 byte", bytes({0xFF}), 1},
        {"3 bytes", bytes({0, 0, 0}), 1},
        {"4 bytes", bytes({0xFF, 0xFF, 0, 0}), 1},
        {"10 bytes", bytes({0x12, 0x34, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0}), 2},
        {"8 bytes", bytes({0, 0, 0, 0, 0, 0xFF, 0, 0}), 2},
        {"12 bytes", bytes({0, 0, 0, 6, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0}), 1},
        {"7 bytes", bytes({0, 0, 0, 0, 0, 0, 0xFF}), 1},
        {"7FFF length", long_length, 1},
        {"FFFF length", max_length, 1},
        {"255 segments", repeated_segments(255), 255},
        {"256 segments", repeated_segments(256), 0},
        {"300 segments", repeated_segments(300), 44},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(count_whole(c.chunk), c.count) << c.name;
        EXPECT_EQ(count_segments(c.chunk), c.count) << c.name;
    }
}

TEST(RainbowCount, PiecesGiveTheSameCountAsTheWholeChunk)
{
    std::vector<Frame> frames = make_frames({{5000, 0}, {777, 0}, {65535, 0}}, 11);
    for (const Frame& f : frames) {
        const std::vector<uint8_t>& chunk = f.video;
        uint8_t want = count_segments(chunk);
        for (uint32_t piece : {1u, 2u, 3u, 7u, 1000u}) {
            RainbowCounter c;
            rainbow_begin(&c);
            for (uint32_t at = 0; at < chunk.size(); at += piece) {
                uint32_t n = std::min<uint32_t>(piece, static_cast<uint32_t>(chunk.size()) - at);
                rainbow_feed(&c, chunk.data() + at, n);
            }
            EXPECT_EQ(c.count, want) << chunk.size() << " in pieces of " << piece;
        }
    }
}

TEST(EstimateFps, TableAndEveryAudioSize)
{
    struct {
        uint16_t a;
        uint8_t fps;
    } cases[] = {
        {1, 164},   {61, 3},   {62, 255},  {263, 60},  {526, 30},  {527, 30},
        {1052, 15}, {2104, 8}, {31560, 1}, {31561, 0}, {65535, 0},
    };
    for (const auto& c : cases) {
        fake_reset();
        EXPECT_EQ(estimate_fps(c.a), c.fps) << c.a;
        EXPECT_EQ(fake.out, "FPS=" + std::to_string(c.fps) + "\n");
    }
    for (int a = 1; a <= 65535; ++a) {
        fake.out.clear();
        ASSERT_EQ(estimate_fps(static_cast<uint16_t>(a)), expected_fps(a)) << a;
    }
}

}  // namespace
