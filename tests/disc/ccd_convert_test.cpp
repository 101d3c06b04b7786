// SPDX-License-Identifier: GPL-3.0-or-later
// A CloneCD set and the CUE/BIN disc the maker writes from the same options
// are one disc: tammix prints the same lines and writes the same MIX file
// from either, with or without the set's .sub.
#include <gtest/gtest.h>
#include <stdio.h>

#include "ccd_fixture.h"

namespace {

class CcdConvert : public ::testing::TestWithParam<SameDisc> {};

TEST_P(CcdConvert, GivesTheMixOfTheCueDisc)
{
    const SameDisc& c = GetParam();
    TempFolder cue, ccd;
    std::vector<std::string> options = c.disc;
    options.insert(options.begin(), "--format=cue");
    const int32_t block = make_disc(cue, "disc", options);
    options[0] = "--format=ccd";
    ASSERT_EQ(make_disc(ccd, "disc", options), block);
    // Every sector, at the same place: the single BIN is the image.
    EXPECT_TRUE(read_file(cue / "disc.bin") == read_file(ccd / "disc.img"));
    EXPECT_EQ(read_file(ccd / "disc.sub").size(), read_file(ccd / "disc.img").size() / 2352 * 96);

    const std::vector<std::string> args = {"OUT.MIX", std::to_string(block), std::to_string(c.frames)};
    ProcessResult expected = run_tammix(cue.path(), {"--cdrom=disc.cue", args[0], args[1], args[2]});
    ASSERT_EQ(expected.status, 0) << expected.out << expected.err;
    const std::vector<unsigned char> mix = read_file(cue / "OUT.MIX");
    for (bool with_sub : {true, false}) {
        SCOPED_TRACE(with_sub ? "with its .sub" : "without its .sub");
        if (!with_sub) {
            ASSERT_EQ(remove((ccd / "disc.sub").c_str()), 0);
        }
        remove((ccd / "OUT.MIX").c_str());
        ProcessResult run = run_tammix(ccd.path(), {"--cdrom=disc.ccd", args[0], args[1], args[2]});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, expected.out);  // the disc line first
        EXPECT_EQ(run.err, expected.err);
        EXPECT_TRUE(read_file(ccd / "OUT.MIX") == mix);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Discs, CcdConvert,
    ::testing::Values(
        SameDisc{"audio_then_data", {"--movie=frames=20,audio=526"}, 20},
        SameDisc{"data_first", {"--lead-audio=0", "--movie=at=0,frames=10"}, 10},
        SameDisc{"mixed_with_trailing_audio", {"--tail-audio=200", "--movie=at=40,frames=15,audio=1052,stereo"}, 15},
        SameDisc{"mode2_without_pregap", {"--mode=mode2", "--pregap=none", "--movie=frames=12"}, 12}),
    [](const ::testing::TestParamInfo<SameDisc>& info) { return std::string(info.param.name); });

TEST(CcdSet, FoundByContentAndInTheOtherCase)
{
    // CloneCD names the image by the control file's base name alone; a set
    // copied from a system that ignores case may have disc.IMG for disc.ccd.
    TempFolder cue, ccd;
    const int32_t block = make_disc(cue, "disc", {"--format=cue", "--lead-audio=0", "--movie=frames=6"});
    make_disc(ccd, "disc", {"--format=ccd", "--lead-audio=0", "--movie=frames=6"});
    ASSERT_EQ(rename((ccd / "disc.img").c_str(), (ccd / "disc.IMG").c_str()), 0);
    write_text(ccd / "disc.txt", read_text(ccd / "disc.ccd"));  // known by its first line alone
    const std::vector<std::string> args = {"OUT.MIX", std::to_string(block), "6"};
    ProcessResult expected = run_tammix(cue.path(), {"--cdrom=disc.cue", args[0], args[1], args[2]});
    ASSERT_EQ(expected.status, 0) << expected.err;
    for (const char* control : {"disc.ccd", "disc.txt"}) {
        SCOPED_TRACE(control);
        remove((ccd / "OUT.MIX").c_str());
        ProcessResult run = run_tammix(ccd.path(), {"--cdrom=" + std::string(control), args[0], args[1], args[2]});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, expected.out);
        EXPECT_TRUE(read_file(ccd / "OUT.MIX") == read_file(cue / "OUT.MIX"));
    }
}

TEST(CcdSet, SubchannelCarriesTheQChannel)
{
    // The Q channel of a data track's first sector as CloneCD stores it:
    // control 4 and ADR 1, track 1, index 1, 00:00:00 in the track,
    // 00:02:00 on the disc, then the CRC (from a public CloneCD .sub).
    TempFolder folder;
    make_disc(folder, "disc", {"--format=ccd", "--lead-audio=0", "--movie=frames=2"});
    const std::vector<unsigned char> sub = read_file(folder / "disc.sub");
    ASSERT_GE(sub.size(), 96u);
    const std::vector<unsigned char> q = {0x41, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x28, 0x32};
    EXPECT_TRUE(std::vector<unsigned char>(sub.begin() + 12, sub.begin() + 24) == q);
}

TEST(CcdSet, MakerRefusesWhatTheImageCannotHold)
{
    TempFolder folder;
    for (const char* option : {"--mode=mode1-2048", "--pregap=line"}) {
        SCOPED_TRACE(option);
        ProcessResult made =
            run_process({MKDISC_BIN, "--format=ccd", option, "--movie=frames=2", "disc"}, folder.path());
        EXPECT_EQ(made.status, 1);
        EXPECT_NE(made.err.find(option), std::string::npos) << made.err;
        EXPECT_TRUE(list_folder(folder.path()).empty());
    }
}

}  // namespace
