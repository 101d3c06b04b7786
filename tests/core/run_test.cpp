// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "movie_model.h"
#include "usage_text.h"

namespace {

int run(const std::vector<const char*>& args)
{
    return fake_run(std::vector<std::string>(args.begin(), args.end()));
}

void lay_movie(const std::vector<Frame>& frames)
{
    fake_reset();
    fake.disc.first_track = 1;
    fake.disc.last_track = 3;
    fake.disc.leadout = 5000;
    fake_disc_lay(460, make_stream(frames), 0x5A);
}

TEST(Run, UsageForFewerThanThreeArguments)
{
    for (size_t count = 0; count < 3; ++count) {
        fake_reset();
        std::vector<const char*> args = {"A.MIX", "1", "2"};
        args.resize(count);
        EXPECT_EQ(run(args), 1);
        EXPECT_EQ(fake.out, USAGE);
        EXPECT_TRUE(fake.disc.calls.empty());
        EXPECT_TRUE(fake.files.empty());
    }
}

TEST(Run, SuccessfulRunsPrintTheirLinesAndLeaveOnlyTheMix)
{
    std::vector<Frame> frames = make_frames({{3000, 1052}, {2000, 1052}, {1, 1052}}, 8);
    uint8_t segments = count_segments(frames[0].video);
    std::string head = "start=1 end=3 total=5000\n460\nCD-ROM analyzing & extracting...\nRAINBOW block number=" +
                       std::to_string(segments) + "\n";
    struct Case {
        std::vector<const char*> args;
        std::string lines;
        uint8_t fps;
        uint8_t mode;
    } cases[] = {
        {{"OUT.MIX", "0460", "3"}, head + "FPS=15\nMIX file making...\nCompleted.\n", 15, 3},
        {{"OUT.MIX", "460", "3", "9"}, head + "MIX file making...\nCompleted.\n", 9, 3},
        {{"OUT.MIX", "460", "3", "300", "11", "x"}, head + "MIX file making...\nCompleted.\n", 44, 11},
    };
    for (const Case& c : cases) {
        lay_movie(frames);
        EXPECT_EQ(run(c.args), 0);
        EXPECT_EQ(fake.out, c.lines);
        ASSERT_EQ(fake.files.size(), 1u);
        EXPECT_TRUE(fake.files["OUT.MIX"].bytes == expected_mix(frames, "OUT.MIX", segments, c.fps, c.mode));
    }
}

// Where the platform offers to begin the output first, the chunks go into
// it unless the frame count leaves the header area's size to the data:
// 166 frames give 56 + 12 x 166 = 2,048 bytes of header and index without
// the data's padding entry, a second block with it.
TEST(Run, PlacedOnlyWhereTheFrameCountFixesTheHeaderArea)
{
    for (int frames : {165, 166, 167, 678}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        for (int data_pad : {1, 0}) {
            // Sizes that leave the data a whole number of blocks, or not.
            std::vector<std::pair<int, int>> sizes(static_cast<size_t>(frames), {100, 28});
            if (data_pad == 0) {
                sizes[0].first += 2048 - (128 * frames) % 2048;
            }
            std::vector<Frame> movie = make_frames(sizes, 3);
            lay_movie(movie);
            fake.place_output = true;
            std::string count = std::to_string(frames);
            EXPECT_EQ(run({"OUT.MIX", "460", count.c_str(), "15", "11"}), 0) << fake.out;
            bool fixed = (56 + 12 * frames) % 2048 != 0;
            EXPECT_EQ(fake.placed_offsets.size(), fixed ? 1u : 0u);
            ASSERT_EQ(fake.files.size(), 1u);
            EXPECT_TRUE(fake.files["OUT.MIX"].bytes ==
                        expected_mix(movie, "OUT.MIX", count_segments(movie[0].video), 15, 11));
        }
    }
}

TEST(Run, FailuresAndWhatTheyLeave)
{
    std::vector<Frame> frames = make_frames({{3000, 1052}, {2000, 0}}, 8);
    std::vector<Frame> silent = make_frames({{3000, 0}, {2000, 1052}}, 8);
    struct Case {
        const char* name;
        std::vector<Frame> movie;
        std::vector<const char*> args;
        const char* last_line;
        std::vector<std::string> files;
    } cases[] = {
        {"bad block",
         frames,
         {"OUT.MIX", "x", "2"},
         "Bad CDROM_block_address: give a whole number from 0 to 2147483647.\n",
         {}},
        {"negative frames",
         frames,
         {"OUT.MIX", "460", "-2"},
         "Bad total_frames: give a whole number from 0 to 2147483647.\n",
         {}},
        {"output is a temporary file",
         frames,
         {"DCT_DATA.TMP", "460", "2"},
         "The output file must not be DCT_DATA.TMP.\n",
         {}},
        {"unreadable start", frames, {"OUT.MIX", "459", "2"}, "Read error.\n", {}},
        {"stream past the data", frames, {"OUT.MIX", "460", "9"}, "Read error.\n", {"ADPCMDAT.TMP", "DCT_DATA.TMP"}},
        {"too many frames", frames, {"OUT.MIX", "460", "32767"}, "Out of memory.\n", {"ADPCMDAT.TMP", "DCT_DATA.TMP"}},
        {"no first audio",
         silent,
         {"OUT.MIX", "460", "2"},
         "FPS can not be estimated: the first frame has no audio. Give FPS.\n",
         {"ADPCMDAT.TMP", "DCT_DATA.TMP", "OUT.MIX"}},
        {"no frames",
         frames,
         {"OUT.MIX", "460", "0"},
         "FPS can not be estimated: the first frame has no audio. Give FPS.\n",
         {"ADPCMDAT.TMP", "DCT_DATA.TMP", "OUT.MIX"}},
    };
    for (const Case& c : cases) {
        lay_movie(c.movie);
        EXPECT_EQ(run(c.args), 1) << c.name;
        std::string last = fake.out.substr(fake.out.rfind('\n', fake.out.size() - 2) + 1);
        if (fake.out.find('\n') == fake.out.size() - 1) {
            last = fake.out;
        }
        EXPECT_EQ(last, c.last_line) << c.name << "\n" << fake.out;
        std::vector<std::string> names;
        for (const auto& f : fake.files) {
            names.push_back(f.first);
        }
        EXPECT_EQ(names, c.files) << c.name;
        EXPECT_EQ(fake.out.find("Completed."), std::string::npos) << c.name;
    }
}

TEST(Run, NoFramesWithAGivenRate)
{
    lay_movie({});
    fake_disc_lay(460, std::vector<uint8_t>(2048, 0));
    EXPECT_EQ(run({"OUT.MIX", "460", "0", "15"}), 0);
    EXPECT_EQ(fake.files["OUT.MIX"].bytes.size(), 2048u);
    EXPECT_EQ(fake.out.substr(fake.out.size() - 11), "Completed.\n");
}

}  // namespace
