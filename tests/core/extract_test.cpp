// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/movie/extract.h"
#include "fake_platform.h"
#include "movie_model.h"

namespace {

struct Extracted {
    int status = -1;  // -1: returned
    ExtractedFiles files{};
};

Extracted extract(int32_t total_frames, SysFile* placed = nullptr, uint32_t offset = 0, bool stereo = false)
{
    Extracted result;
    SectorStream s;
    try {
        stream_open(&s, &fake_cd_service, 20);
        result.files = extract_frames(&s, total_frames, placed, offset, stereo);
    } catch (const ExitCalled& e) {
        result.status = e.status;
    }
    return result;
}

TEST(ExtractFrames, SplitsRecordsAcrossSectorsIntoTablesAndFiles)
{
    // Headers land at many offsets in their sectors, including between the
    // two bytes of one size; chunks of 0 bytes, and larger than the buffer.
    std::vector<std::pair<int, int>> sizes = {{2045, 0}, {0, 0}, {1, 1},     {2048, 4}, {40000, 65535},
                                              {0, 526},  {3, 2}, {65535, 0}, {100, 100}};
    std::vector<Frame> frames = make_frames(sizes, 5);
    fake_reset();
    fake_disc_lay(20, make_stream(frames));
    Extracted r = extract(static_cast<int32_t>(frames.size()));
    ASSERT_EQ(r.status, -1) << fake.out;
    EXPECT_EQ(fake.out, "CD-ROM analyzing & extracting...\n");
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(sys_table_get(VIDEO_SIZE_TABLE, static_cast<uint32_t>(i)), sizes[i].first);
        EXPECT_EQ(sys_table_get(AUDIO_SIZE_TABLE, static_cast<uint32_t>(i)), sizes[i].second);
    }
    EXPECT_EQ(sys_table_get(VIDEO_SIZE_TABLE, static_cast<uint32_t>(sizes.size())), 0);
    EXPECT_EQ(fake.files["DCT_DATA.TMP"].bytes, joined(frames, true));
    EXPECT_EQ(fake.files["ADPCMDAT.TMP"].bytes, joined(frames, false));
    EXPECT_EQ(fake.open_names, std::vector<std::string>({"DCT_DATA.TMP", "ADPCMDAT.TMP"}));
}

TEST(ExtractFrames, CountsTheFirstChunksSegmentsOverAllItsBytes)
{
    // A first chunk larger than the work buffer, into the temporary files
    // or into its place in the output.
    std::vector<Frame> frames = make_frames({{60000, 0}, {100, 8}}, 2);
    for (bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed" : "temporary files");
        fake_reset();
        fake.place_output = placed;
        fake_disc_lay(20, make_stream(frames));
        Extracted r = extract(2, placed ? sys_output_begin("OUT.MIX", 2048) : nullptr, 2048);
        ASSERT_EQ(r.status, -1) << fake.out;
        EXPECT_EQ(r.files.rainbow_blocks, count_segments(frames[0].video));
        EXPECT_EQ(r.files.video == nullptr, placed);
    }
}

TEST(ExtractFrames, PlacesEachFramesPiecesAsTheMixFileHoldsThem)
{
    // Stereo chunks split into their channels, also one larger than the
    // work buffer and ones whose size is no multiple of 4; mono as it is.
    std::vector<std::pair<int, int>> sizes = {{10, 8}, {0, 65535}, {3, 0}, {2050, 6}, {1, 1}, {7, 3}, {5, 21846}};
    std::vector<Frame> frames = make_frames(sizes, 4);
    for (bool stereo : {false, true}) {
        SCOPED_TRACE(stereo ? "stereo" : "mono");
        fake_reset();
        fake.place_output = true;
        fake_disc_lay(20, make_stream(frames));
        Extracted r = extract(static_cast<int32_t>(frames.size()), sys_output_begin("OUT.MIX", 4096), 4096, stereo);
        ASSERT_EQ(r.status, -1) << fake.out;
        // The model's MIX file holds the same pieces behind its one block
        // of header area, and its padding after them.
        std::vector<uint8_t> mix = expected_mix(frames, "OUT.MIX", 1, 15, stereo ? 11 : 3);
        size_t data = 0;
        for (const Frame& f : frames) {
            data += f.video.size() + (stereo ? f.audio.size() / 2 * 2 : f.audio.size());
        }
        std::vector<uint8_t> want(4096, 0xEE);
        want.insert(want.end(), mix.begin() + 2048, mix.begin() + 2048 + static_cast<long>(data));
        const std::vector<uint8_t>& got = fake.files["OUT.MIX"].bytes;
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin(),
                  static_cast<long>(got.size()));
        EXPECT_EQ(fake.files.count("DCT_DATA.TMP"), 0u);
        EXPECT_EQ(fake.open_names, std::vector<std::string>({"OUT.MIX"}));
    }
}

TEST(ExtractFrames, HeaderBytesAndTheLastReadableSector)
{
    // 00 08 04 00: 2,048 video bytes and 4 audio bytes; the record fills
    // the sector exactly (4 + 2048 + 4 = 2056 → two sectors, 2040 bytes of
    // the second are another frame of 0/2036 that ends at its end).
    std::vector<Frame> frames = make_frames({{2048, 4}, {0, 2036}}, 9);
    std::vector<uint8_t> stream = make_stream(frames);
    ASSERT_EQ(stream[0], 0x00);
    ASSERT_EQ(stream[1], 0x08);
    ASSERT_EQ(stream[2], 0x04);
    ASSERT_EQ(stream.size(), 2u * 2048);
    fake_reset();
    fake_disc_lay(20, stream);
    Extracted r = extract(2);
    EXPECT_EQ(r.status, -1) << fake.out;
    EXPECT_EQ(fake.disc.reads, std::vector<int32_t>({20, 21}));
}

TEST(ExtractFrames, NoFrames)
{
    fake_reset();
    fake_disc_lay(20, std::vector<uint8_t>(2048, 0xAA));
    Extracted r = extract(0);
    ASSERT_EQ(r.status, -1);
    EXPECT_EQ(fake.out, "CD-ROM analyzing & extracting...\n");
    EXPECT_TRUE(fake.files["DCT_DATA.TMP"].bytes.empty());
    EXPECT_EQ(sys_table_get(AUDIO_SIZE_TABLE, 0), 0);
}

TEST(ExtractFrames, TableLimitAndRefusedMemory)
{
    struct Case {
        int32_t frames;
        bool tables_refused;
        bool out_of_memory;
    } cases[] = {
        {32766, false, false},
        {32767, false, true},
        {2147483647, false, true},
        {5, true, true},
    };
    for (const Case& c : cases) {
        fake_reset();
        fake_disc_lay(20, std::vector<uint8_t>(32766 * 4, 0));  // frames of 0/0
        fake.disc.data.resize(fake.disc.data.size() + 2048, 0);
        fake.fail_tables = c.tables_refused;
        Extracted r = extract(c.frames);
        if (c.out_of_memory) {
            EXPECT_EQ(r.status, 1) << c.frames;
            EXPECT_EQ(fake.out, "Out of memory.\n") << c.frames;
            EXPECT_EQ(fake.files.count("DCT_DATA.TMP"), 1u);
            EXPECT_EQ(fake.files.count("ADPCMDAT.TMP"), 1u);
        } else {
            EXPECT_EQ(r.status, -1) << c.frames << fake.out;
        }
    }
}

TEST(ExtractFrames, ReadErrorLeavesTheChunksWrittenBeforeIt)
{
    std::vector<Frame> frames = make_frames({{3000, 500}, {3000, 500}}, 3);
    std::vector<uint8_t> stream = make_stream(frames);
    fake_reset();
    fake_disc_lay(20, std::vector<uint8_t>(stream.begin(), stream.begin() + 4096));  // two sectors only
    Extracted r = extract(2);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(fake.out, "CD-ROM analyzing & extracting...\nRead error.\n");
    // Frame 0 whole, then frame 1's video up to the end of sector 21.
    std::vector<uint8_t> video = frames[0].video;
    video.insert(video.end(), frames[1].video.begin(), frames[1].video.begin() + (4096 - 3504 - 4));
    EXPECT_EQ(fake.files["DCT_DATA.TMP"].bytes, video);
    EXPECT_EQ(fake.files["ADPCMDAT.TMP"].bytes, frames[0].audio);
}

TEST(ExtractFrames, FailuresOfTheFiles)
{
    std::vector<Frame> frames = make_frames({{3000, 500}}, 3);
    fake_reset();
    fake_disc_lay(20, make_stream(frames));
    fake.fail_close = true;
    EXPECT_EQ(extract(1).status, 1);
    EXPECT_EQ(fake.out, "CD-ROM analyzing & extracting...\nWrite error.\n");
}

}  // namespace
