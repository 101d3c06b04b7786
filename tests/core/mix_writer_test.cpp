// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "base/work_buffer.h"
#include "fake_platform.h"
#include "mix/mix_writer.h"
#include "movie_model.h"

namespace {

struct Written {
    int status = -1;  // -1: returned
    std::vector<uint8_t> mix;
};

// Puts the frames in the size tables and temporary files, as the
// extraction leaves them, and writes the MIX file.
Written write_mix(const std::vector<Frame>& frames, const char* name, uint8_t sound_mode, void (*fault)() = nullptr)
{
    fake_reset();
    uint32_t bytes = static_cast<uint32_t>(frames.size() + 1) * 2;
    sys_table_alloc(VIDEO_SIZE_TABLE, bytes);
    sys_table_alloc(AUDIO_SIZE_TABLE, bytes);
    for (size_t i = 0; i < frames.size(); ++i) {
        sys_table_set(VIDEO_SIZE_TABLE, static_cast<uint32_t>(i), static_cast<uint16_t>(frames[i].video.size()));
        sys_table_set(AUDIO_SIZE_TABLE, static_cast<uint32_t>(i), static_cast<uint16_t>(frames[i].audio.size()));
        FakeFile& v = fake.files["DCT_DATA.TMP"];
        v.bytes.insert(v.bytes.end(), frames[i].video.begin(), frames[i].video.end());
        FakeFile& a = fake.files["ADPCMDAT.TMP"];
        a.bytes.insert(a.bytes.end(), frames[i].audio.begin(), frames[i].audio.end());
    }
    fake.files["DCT_DATA.TMP"];
    fake.files["ADPCMDAT.TMP"];
    SysFile* video = sys_work_file_open("DCT_DATA.TMP");
    SysFile* audio = sys_work_file_open("ADPCMDAT.TMP");
    SysFile* mix = sys_file_create(name);
    MixMovie movie = {name, static_cast<uint32_t>(frames.size()), sound_mode, 7, 15};
    if (fault) {
        fault();
    }
    Written w;
    try {
        write_mix_file(&movie, mix, video, audio);
        EXPECT_TRUE(sys_file_close(mix));
    } catch (const ExitCalled& e) {
        w.status = e.status;
    }
    w.mix = fake.files[name].bytes;
    return w;
}

std::vector<std::pair<int, int>> entries_of(const std::vector<uint8_t>& mix)
{
    std::vector<std::pair<int, int>> entries;
    for (size_t at = 52;; at += 4) {
        entries.push_back({mix[at] + 256 * mix[at + 1], mix[at + 2] + 256 * mix[at + 3]});
        if (entries.back().second == 5) {
            return entries;
        }
    }
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(WriteMix, MonoExample)
{
    std::vector<Frame> frames = make_frames({{3000, 1052}}, 1);
    Written w = write_mix(frames, "MOVIE.MIX", 3);
    ASSERT_EQ(w.status, -1);
    EXPECT_EQ(entries_of(w.mix), (std::vector<std::pair<int, int>>{{3000, 3}, {1052, 1}, {0, 7}, {44, 4}, {0, 5}}));
    EXPECT_EQ(w.mix.size(), 6144u);
    EXPECT_EQ(w.mix[39], 0x03);
    EXPECT_EQ(le32(w.mix, 40), 1u);
    EXPECT_EQ(le32(w.mix, 44), 2u);
    EXPECT_EQ(w.mix, expected_mix(frames, "MOVIE.MIX", 7, 15, 3));
    EXPECT_EQ(fake.out, "MIX file making...\n");
    // The temporary files are the run's to close and delete.
    EXPECT_EQ(fake.files.count("DCT_DATA.TMP") + fake.files.count("ADPCMDAT.TMP"), 2u);
}

TEST(WriteMix, StereoExample)
{
    std::vector<Frame> frames = make_frames({{5000, 2104}, {4000, 0}}, 2);
    Written w = write_mix(frames, "S.MIX", 11);
    ASSERT_EQ(w.status, -1);
    EXPECT_EQ(entries_of(w.mix), (std::vector<std::pair<int, int>>{
                                     {5000, 3}, {1052, 1}, {1052, 2}, {4000, 3}, {0, 6}, {0, 7}, {1184, 4}, {0, 5}}));
    EXPECT_EQ(w.mix.size(), 14336u);
    EXPECT_EQ(w.mix[39], 0x83);
    EXPECT_EQ(le32(w.mix, 44), 6u);
    EXPECT_EQ(w.mix, expected_mix(frames, "S.MIX", 7, 15, 11));
}

TEST(WriteMix, StereoSplitOfEightBytes)
{
    std::vector<Frame> frames(1);
    frames[0].audio = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7};
    Written w = write_mix(frames, "S.MIX", 11);
    ASSERT_EQ(w.status, -1);
    std::vector<uint8_t> data(w.mix.begin() + 2048, w.mix.begin() + 2056);
    EXPECT_EQ(data, std::vector<uint8_t>({0xB0, 0xB1, 0xB4, 0xB5, 0xB2, 0xB3, 0xB6, 0xB7}));
}

TEST(WriteMix, OnePassSplitGivesWhatEachChannelsSplitGives)
{
    // Every size up to a few groups past the incomplete ones, and the
    // largest chunk split in the work buffer.
    std::vector<uint32_t> sizes;
    for (uint32_t a = 0; a <= 40; ++a) {
        sizes.push_back(a);
    }
    sizes.push_back(MIX_STEREO_PIECE - 1);
    sizes.push_back(MIX_STEREO_PIECE);
    for (uint32_t a : sizes) {
        std::vector<uint8_t> chunk(a);
        for (uint32_t i = 0; i < a; ++i) {
            chunk[i] = static_cast<uint8_t>(i * 37 + 11);
        }
        std::vector<uint8_t> channel1(a / 2 + 1, 0xEE), channel2(a / 2 + 1, 0xEE);
        split_stereo_chunk(chunk.data(), a, 0, channel1.data());
        split_stereo_chunk(chunk.data(), a, 2, channel2.data());
        std::vector<uint8_t> buffer(a + a / 2 + 1, 0xEE);
        std::copy(chunk.begin(), chunk.end(), buffer.begin());
        split_stereo_in_place(buffer.data(), a, buffer.data() + a);
        EXPECT_TRUE(std::equal(channel1.begin(), channel1.begin() + a / 2, buffer.begin() + a)) << a;
        EXPECT_TRUE(std::equal(channel2.begin(), channel2.begin() + a / 2, buffer.begin())) << a;
        EXPECT_EQ(buffer[a + a / 2], 0xEE) << a;  // nothing past the first half
    }
}

TEST(WriteMix, LayoutEdges)
{
    // Each case against the independent model of the file; the block counts
    // and sizes named are the ones that matter for that case.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> sizes;
        uint8_t mode;
        size_t file_size;
        uint32_t header_blocks;
    } cases[] = {
        {"no frames", {}, 3, 2048, 1},
        {"whole blocks, no pad", {{2000, 48}}, 3, 4096, 1},
        {"166 frames fill the header block", std::vector<std::pair<int, int>>(166, {2048, 0}), 3, 2048 + 166 * 2048, 1},
        {"5457 frames", std::vector<std::pair<int, int>>(5457, {2048, 0}), 3, 33 * 2048 + 5457 * 2048, 33},
        {"empty video chunks", {{0, 10}, {0, 0}}, 3, 4096, 1},
        {"code 0 still copies audio", {{10, 10}}, 0, 4096, 1},
        {"chunks at the buffer's limits", {{32767, 32767}, {0, 21844}}, 3, 0, 1},
        {"stereo at the limit", {{1, 21844}}, 11, 0, 1},
        {"chunks beyond the buffer", {{65535, 65535}, {40000, 0}}, 3, 0, 1},
        {"stereo beyond the buffer", {{5, 65532}, {5, 21848}, {0, 43690}}, 12, 0, 1},
        {"stereo not whole groups", {{1, 1}, {1, 2}, {1, 3}, {1, 5}, {1, 6}, {1, 7}, {1, 65535}}, 11, 0, 1},
        {"odd code 13", {{1, 8}}, 13, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<Frame> frames = make_frames(c.sizes, 4);
        Written w = write_mix(frames, "OUT.MIX", c.mode);
        ASSERT_EQ(w.status, -1) << c.name << fake.out;
        EXPECT_TRUE(w.mix == expected_mix(frames, "OUT.MIX", 7, 15, c.mode)) << c.name;
        if (c.file_size != 0) {
            EXPECT_EQ(w.mix.size(), c.file_size) << c.name;
        }
        EXPECT_EQ(le32(w.mix, 40), c.header_blocks) << c.name;
        EXPECT_EQ(w.mix.size() % 2048, 0u) << c.name;
        EXPECT_EQ(w.mix.size(), 2048u * (le32(w.mix, 40) + le32(w.mix, 44))) << c.name;
    }
}

TEST(WriteMix, NameField)
{
    struct {
        std::string name;
        std::string field;
    } cases[] = {
        {"A.MIX", std::string("A.MIX") + std::string(27, '\0')},
        {std::string(32, 'N'), std::string(32, 'N')},
        {std::string(33, 'L'), std::string(32, 'L')},
        {"C:\\MOVIES\\OPENING.MIX", std::string("C:\\MOVIES\\OPENING.MIX") + std::string(11, '\0')},
    };
    for (const auto& c : cases) {
        Written w = write_mix(make_frames({{10, 0}}, 1), c.name.c_str(), 3);
        ASSERT_EQ(w.status, -1);
        EXPECT_EQ(std::string(w.mix.begin() + 4, w.mix.begin() + 36), c.field);
        EXPECT_EQ(w.mix[36], 0);
        EXPECT_EQ(w.mix[37], 7);
        EXPECT_EQ(w.mix[38], 15);
    }
}

TEST(WriteMix, FileFailuresEndTheRunWithoutCompleting)
{
    std::vector<Frame> frames = make_frames({{30000, 1052}, {4000, 1052}}, 3);
    struct {
        const char* name;
        void (*fault)();
        const char* tail;
    } cases[] = {
        {"header write", [] { fake.fail_write_at = fake.writes; }, "Write error.\n"},
        {"a data write", [] { fake.fail_write_at = fake.writes + 4; }, "MIX file making...\nWrite error.\n"},
        {"short read", [] { fake.short_read_name = "ADPCMDAT.TMP"; },
         "MIX file making...\nTemporary file read error.\n"},
    };
    for (const auto& c : cases) {
        Written w = write_mix(frames, "OUT.MIX", 3, c.fault);
        EXPECT_EQ(w.status, 1) << c.name;
        EXPECT_EQ(fake.out, c.tail) << c.name;
        EXPECT_EQ(fake.files.count("DCT_DATA.TMP"), 1u) << c.name;  // the chunks are kept
    }
}

}  // namespace
