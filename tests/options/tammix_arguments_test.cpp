// SPDX-License-Identifier: GPL-3.0-or-later
// tammix's positional arguments: options only before the first, read as
// the original tool reads them, and standard error saying where that is
// not what it looks like.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "programs.h"
#include "temp_folder.h"

namespace {

constexpr size_t FPS_BYTE = 38;
constexpr size_t SOUND_BYTE = 39;

class TammixArguments : public ::testing::Test {
protected:
    void SetUp() override
    {
        const MakerOutput made = run_maker(folder_, "disc", {"--movie=frames=6"});
        ASSERT_EQ(made.movies.size(), 1u);
        block_ = std::to_string(made.movies[0].block);
    }

    // Converts the movie into `name`, the arguments after it as given.
    ProcessResult convert(const std::vector<std::string>& before, const std::string& name,
                          const std::vector<std::string>& after)
    {
        std::vector<std::string> args = {"--cdrom=disc.cue"};
        args.insert(args.end(), before.begin(), before.end());
        args.push_back(name);
        args.push_back(block_);
        args.push_back("6");
        args.insert(args.end(), after.begin(), after.end());
        return run_tammix(folder_.path(), args);
    }

    TempFolder folder_;
    std::string block_;
};

TEST_F(TammixArguments, FpsAndSamplingRateReadAsTheOriginalReadsThemAndSaidWhenNoNumber)
{
    const struct {
        std::vector<std::string> after;  // FPS, Sampling_rate and more
        int fps, sound;                  // the header bytes written
        std::string said;                // standard error, every line
    } cases[] = {
        {{"15", "11"}, 15, 0x83, ""},
        {{"-1", "+3"}, 255, 3, ""},  // a negative number is an argument, not an option
        {{" 15", "3"}, 15, 3, ""},
        {{"abc"}, 0, 3, "tammix: FPS 'abc' is no number; read as 0, as the original tool reads it\n"},
        {{"15x", "11y"},
         15,
         0x83,
         "tammix: FPS '15x' is no number; read as 15, as the original tool reads it\n"
         "tammix: Sampling_rate '11y' is no number; read as 11, as the original tool reads it\n"},
        {{"15", "--bogus"},
         15,
         0,
         "tammix: Sampling_rate '--bogus' is no number; read as 0, as the original tool reads it (options go "
         "before the filename)\n"},
        {{"15", "11", "--json", "7"},
         15,
         0x83,
         "tammix: argument '--json' after Sampling_rate is ignored, as the original tool ignores it (options go "
         "before the filename)\n"
         "tammix: argument '7' after Sampling_rate is ignored, as the original tool ignores it\n"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& a : c.after) {
            shown += "[" + a + "]";
        }
        SCOPED_TRACE(shown);
        const ProcessResult r = convert({}, "OUT.MIX", c.after);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        const size_t note_end = r.err.find("tammix: at FPS");  // the pace note that may follow
        EXPECT_EQ(r.err.substr(0, note_end), c.said);
        const std::vector<unsigned char> mix = read_file(folder_ / "OUT.MIX");
        ASSERT_GT(mix.size(), SOUND_BYTE);
        EXPECT_EQ(mix[FPS_BYTE], c.fps);
        EXPECT_EQ(mix[SOUND_BYTE], c.sound);
    }
}

TEST_F(TammixArguments, OptionsComeOnlyBeforeTheFirstArgument)
{
    // -h before the first argument is the help: no file named -h.
    const ProcessResult help = convert({"-h"}, block_, {"6", "15"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("PC-FX CDROM Tamsel -> MIX file converter", 0), 0u);
    EXPECT_EQ(access((folder_ / "-h").c_str(), F_OK), -1);
    EXPECT_EQ(list_folder(folder_.path()), (std::vector<std::string>{"disc.bin", "disc.cue"}));

    // After "--", a name that begins with '-' is the file's.
    const ProcessResult dashed = convert({"--"}, "-h.MIX", {"15"});
    EXPECT_EQ(dashed.status, 0) << dashed.err;
    EXPECT_EQ(access((folder_ / "-h.MIX").c_str(), F_OK), 0);

    // After the first argument, "-h" is an argument: here a block address.
    const ProcessResult late = run_tammix(folder_.path(), {"--cdrom=disc.cue", "X.MIX", "-h", "6"});
    EXPECT_EQ(late.status, 1);
    EXPECT_NE(late.out.find("Bad CDROM_block_address"), std::string::npos) << late.out;
    EXPECT_EQ(access((folder_ / "X.MIX").c_str(), F_OK), -1);
}

TEST_F(TammixArguments, SourceAndMinFramesTakeTheirValueInEitherForm)
{
    const ProcessResult joined = run_tammix(folder_.path(), {"--cdrom=disc.cue", "--min-frames=5", "--scan"});
    const ProcessResult spaced = run_tammix(folder_.path(), {"--cdrom", "disc.cue", "--min-frames", "5", "--scan"});
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(spaced.status, 0) << spaced.err;
    EXPECT_EQ(spaced.out, joined.out);
    EXPECT_NE(joined.out.find("tammix --cdrom=disc.cue MOVIE1.MIX " + block_ + " 6 "), std::string::npos) << joined.out;
    // Six frames are fewer than the eight a stream needs by default.
    const ProcessResult fewer = run_tammix(folder_.path(), {"--cdrom", "disc.cue", "--min-frames", "8", "--scan"});
    EXPECT_EQ(fewer.status, 0) << fewer.err;
    EXPECT_EQ(fewer.out.find("MOVIE1.MIX"), std::string::npos) << fewer.out;
}

TEST_F(TammixArguments, AShortenedOptionIsTheOneItBeginsUnlessMoreDo)
{
    const ProcessResult whole = run_tammix(folder_.path(), {"--cdrom=disc.cue", "--tracks"});
    const ProcessResult shortened = run_tammix(folder_.path(), {"--cd", "disc.cue", "--tr"});
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(shortened.status, 0) << shortened.err;
    EXPECT_EQ(shortened.out, whole.out);
    const ProcessResult ambiguous = run_tammix(folder_.path(), {"--c=disc.cue", "--tracks"});
    EXPECT_EQ(ambiguous.status, 1);
    EXPECT_EQ(ambiguous.out, "");
    EXPECT_EQ(ambiguous.err, "tammix: option '--c' is ambiguous: --cdrom, --convert-all (try 'tammix --help')\n");
}

}  // namespace
