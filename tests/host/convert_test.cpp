// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of tammix on disc images that end in a MIX file.
#include <gtest/gtest.h>

#include <regex>

#include "disc_fixture.h"

namespace {

struct ConvertCase {
    const char* name;
    std::vector<std::string> disc;   // maker options
    std::vector<std::string> extra;  // tammix arguments after the frame count
    bool fps_estimated;
    uint8_t fps;
    uint8_t sound_mode;
};

void PrintTo(const ConvertCase& c, std::ostream* os)
{
    *os << c.name;
}

class Convert : public ::testing::TestWithParam<ConvertCase> {};

std::string disc_line(const std::string& out)
{
    return out.substr(0, out.find('\n') + 1);
}

TEST_P(Convert, WritesTheMixOfTheStream)
{
    const ConvertCase& c = GetParam();
    TempFolder folder;
    std::vector<MadeMovie> movies = make_disc(folder, "disc", c.disc);
    ASSERT_EQ(movies.size(), 1u);
    const MadeMovie& movie = movies[0];
    std::vector<std::string> before = list_folder(folder.path());
    std::string image = c.disc.front() == "--format=iso" ? "disc.iso" : "disc.cue";

    std::vector<std::string> args = {"--cdrom=" + image, "OUT.MIX", std::to_string(movie.block),
                                     std::to_string(movie.frames)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ProcessResult run = run_tammix(folder.path(), args);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.substr(disc_line(run.out).size()), success_lines(movie, c.fps_estimated));
    EXPECT_TRUE(std::regex_match(disc_line(run.out), std::regex("start=1 end=[0-9]+ total=[0-9]+\n"))) << run.out;
    EXPECT_EQ(run.err, run_notes(movie, c.fps_estimated ? -1 : c.fps, c.sound_mode));

    std::vector<std::string> after = before;
    after.push_back("OUT.MIX");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(list_folder(folder.path()), after);
    uint8_t segments = count_segments(movie.content[0].video);
    EXPECT_TRUE(read_file(folder / "OUT.MIX") == expected_mix(movie.content, "OUT.MIX", segments, c.fps, c.sound_mode));

    // The inspector, a reader of its own, finds the file sound.
    ProcessResult check = run_process({MIXINFO_BIN, "OUT.MIX"}, folder.path());
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

INSTANTIATE_TEST_SUITE_P(
    Discs, Convert,
    ::testing::Values(
        ConvertCase{"mono_estimated", {"--format=cue", "--movie=frames=40,video=500-9000,audio=526"}, {}, true, 30, 3},
        ConvertCase{"stereo_given",
                    {"--format=split", "--movie=frames=30,video=0-12000,audio=2104,stereo"},
                    {"15", "11"},
                    false,
                    15,
                    11},
        ConvertCase{"stereo_split_with_fps_minus_one",
                    {"--format=split", "--tail-audio=200", "--movie=frames=25,audio=1052,stereo"},
                    {"-1", "12"},
                    false,
                    255,
                    12},
        ConvertCase{"iso", {"--format=iso", "--movie=frames=20,audio=263"}, {}, true, 60, 3},
        ConvertCase{"mode1_2048", {"--format=cue", "--mode=mode1-2048", "--movie=frames=12"}, {"12"}, false, 12, 3},
        ConvertCase{"mode2", {"--format=split", "--mode=mode2", "--movie=frames=12,audio=1052"}, {}, true, 15, 3},
        ConvertCase{"data_track_first", {"--format=cue", "--lead-audio=0", "--movie=at=0,frames=10"}, {}, true, 30, 3},
        ConvertCase{"chunks_beyond_the_buffer",
                    {"--format=cue", "--movie=frames=6,video=30000-65535,audio=40000"},
                    {"2", "4"},
                    false,
                    2,
                    4},
        ConvertCase{"stereo_beyond_the_buffer",
                    {"--format=cue", "--movie=frames=4,video=100-200,audio=65532,stereo"},
                    {"5", "11"},
                    false,
                    5,
                    11},
        ConvertCase{"ends_at_the_last_readable_sector",
                    {"--format=cue", "--tail-audio=150", "--movie=sizes=2044:0/2044:0/4092:0"},
                    {"30"},
                    false,
                    30,
                    3}),
    [](const ::testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

TEST(ConvertLayouts, OneBinAndOneBinPerTrackGiveTheSameRun)
{
    TempFolder folder;
    std::vector<std::string> movie = {"--tail-audio=300", "--movie=at=40,frames=30,audio=526,seed=7"};
    std::vector<std::string> single = {"--format=cue"};
    single.insert(single.end(), movie.begin(), movie.end());
    std::vector<std::string> split = {"--format=split"};
    split.insert(split.end(), movie.begin(), movie.end());
    MadeMovie one = make_disc(folder, "one", single)[0];
    MadeMovie per_track = make_disc(folder, "split", split)[0];
    ASSERT_EQ(one.block, per_track.block);

    ProcessResult a = run_tammix(folder.path(), {"--cdrom=one.cue", "A.MIX", std::to_string(one.block), "30"});
    ProcessResult b = run_tammix(folder.path(), {"--cdrom", "split.cue", "B.MIX", std::to_string(one.block), "30"});
    EXPECT_EQ(a.status, 0) << a.out << a.err;
    EXPECT_EQ(b.status, 0) << b.out << b.err;
    EXPECT_EQ(a.out, b.out);
    std::vector<unsigned char> mix_a = read_file(folder / "A.MIX");
    std::vector<unsigned char> mix_b = read_file(folder / "B.MIX");
    ASSERT_EQ(mix_a.size(), mix_b.size());
    EXPECT_TRUE(std::equal(mix_a.begin() + 36, mix_a.end(), mix_b.begin() + 36));  // all but the name

    // The disc line agrees with what libcdio makes of the one-BIN image.
    ProcessResult info = run_process({"/bin/sh", "-c",
                                      "command -v cd-info >/dev/null || exit 77; "
                                      "cd-info --no-header --no-device-info --no-cddb --no-analyze one.cue"},
                                     folder.path());
    if (info.status == 77) {
        GTEST_SKIP() << "cd-info is not installed";
    }
    std::smatch leadout;
    ASSERT_TRUE(std::regex_search(info.out, leadout, std::regex("170: [0-9:]+ +([0-9]+) leadout"))) << info.out;
    EXPECT_EQ(disc_line(a.out), "start=1 end=3 total=" + std::to_string(std::stol(leadout[1].str())) + "\n");
}

}  // namespace
