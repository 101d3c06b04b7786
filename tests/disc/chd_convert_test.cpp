// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of tammix on CHD images made by chdman: the MIX file and the
// lines are those of the cue sheet the CHD was made from, whatever the
// codecs; chdman's way back to a cue sheet converts the same; the scan
// finds the same movies.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <tuple>

#include "chd_fixture.h"

namespace {

struct MovieCase {
    const char* name;
    std::vector<std::string> disc;  // maker options
    bool ends_at_leadout;           // the movie's last sector is the disc's last, in its last hunk
};

void PrintTo(const MovieCase& c, std::ostream* os)
{
    *os << c.name;
}

struct CodecCase {
    const char* name;
    std::vector<std::string> chdman;
};

void PrintTo(const CodecCase& c, std::ostream* os)
{
    *os << c.name;
}

const MovieCase MOVIES[] = {
    {"mono", {"--tail-audio=100", "--movie=frames=40"}, false},
    {"stereo_many_hunks", {"--tail-audio=75", "--movie=frames=2000,stereo"}, false},
    {"ending_in_the_last_hunk", {"--movie=frames=25,stereo"}, true},
};

const CodecCase CODECS[] = {
    {"cdzl", {"-c", "cdzl"}}, {"cdlz", {"-c", "cdlz"}}, {"cdfl_cdzl", {"-c", "cdfl,cdzl"}},
    {"none", {"-c", "none"}}, {"default", {}},
};

// The run on image writes what the run on the cue sheet wrote.
void expect_same_run(const TempFolder& folder, const ProcessResult& reference, const std::string& sub,
                     const std::string& image, const MakerLine& movie)
{
    SCOPED_TRACE(image);
    ProcessResult run = convert_in_folder(folder, sub, image, movie);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, reference.out);
    EXPECT_EQ(run.err, reference.err);
    EXPECT_TRUE(read_file(folder / (sub + "/OUT.MIX")) == read_file(folder / "cue/OUT.MIX"))
        << "the MIX file differs from the one written from the cue sheet";
}

class ChdConvert : public ::testing::TestWithParam<std::tuple<MovieCase, CodecCase>> {};

TEST_P(ChdConvert, WritesTheMixOfItsCueSheet)
{
    const MovieCase& m = std::get<0>(GetParam());
    const CodecCase& c = std::get<1>(GetParam());
    TempFolder folder;
    std::vector<std::string> options = m.disc;
    options.push_back("--stream-out=" + (folder / "stream"));
    std::vector<MakerLine> movies = run_maker(folder, "disc", options).movies;
    ASSERT_EQ(movies.size(), 1u);
    make_chd(folder, "disc.cue", "disc.chd", c.chdman);

    ProcessResult reference = convert_in_folder(folder, "cue", "disc.cue", movies[0]);
    ASSERT_EQ(reference.status, 0) << reference.out << reference.err;
    ASSERT_NE(reference.out.find("\nCompleted.\n"), std::string::npos) << reference.out;
    if (m.ends_at_leadout) {
        const size_t stream = read_file(folder / "stream1.bin").size();
        const std::string end = std::to_string(movies[0].block + (stream + 2047) / 2048);
        ASSERT_NE(reference.out.find(" total=" + end + "\n"), std::string::npos) << reference.out;
    }
    expect_same_run(folder, reference, "chd", "disc.chd", movies[0]);
}

INSTANTIATE_TEST_SUITE_P(Discs, ChdConvert,
                         ::testing::Combine(::testing::ValuesIn(MOVIES), ::testing::ValuesIn(CODECS)),
                         [](const ::testing::TestParamInfo<std::tuple<MovieCase, CodecCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// chdman's own way back to a cue sheet and BIN converts as the CHD does.
TEST(ChdExtract, ExtractedCueSheetConvertsTheSame)
{
    TempFolder folder;
    std::vector<MakerLine> movies = run_maker(folder, "disc", {"--tail-audio=75", "--movie=frames=300,stereo"}).movies;
    ASSERT_EQ(movies.size(), 1u);
    make_chd(folder, "disc.cue", "disc.chd", {});
    ProcessResult back =
        run_process({"chdman", "extractcd", "-i", "disc.chd", "-o", "back.cue", "-ob", "back.bin"}, folder.path());
    ASSERT_EQ(back.status, 0) << back.out << back.err;

    ProcessResult reference = convert_in_folder(folder, "cue", "disc.cue", movies[0]);
    ASSERT_EQ(reference.status, 0) << reference.out << reference.err;
    expect_same_run(folder, reference, "chd", "disc.chd", movies[0]);
    expect_same_run(folder, reference, "back", "back.cue", movies[0]);
}

// The scan reads the CHD through the same source: it lists what it lists
// for the cue sheet, and the command it prints writes the same MIX file.
TEST(ChdScan, FindsTheMoviesOfItsCueSheet)
{
    TempFolder folder;
    std::vector<MakerLine> movies =
        run_maker(folder, "disc", {"--tail-audio=30", "--movie=frames=60", "--movie=frames=200,stereo"}).movies;
    ASSERT_EQ(movies.size(), 2u);
    make_chd(folder, "disc.cue", "disc.chd", {});
    ProcessResult cue = run_tammix(folder.path(), {"--cdrom=disc.cue", "--scan"});
    ProcessResult chd = run_tammix(folder.path(), {"--cdrom=disc.chd", "--scan"});
    ASSERT_EQ(cue.status, 0) << cue.out << cue.err;
    EXPECT_EQ(chd.status, 0) << chd.out << chd.err;
    EXPECT_EQ(chd.err, "");
    std::string expected = cue.out;
    for (size_t at; (at = expected.find("disc.cue")) != std::string::npos;) {
        expected.replace(at, 8, "disc.chd");
    }
    EXPECT_EQ(chd.out, expected);
    const std::string command = "tammix --cdrom=disc.chd MOVIE2.MIX " + std::to_string(movies[1].block) + " " +
                                std::to_string(movies[1].frames);
    ASSERT_NE(chd.out.find(command), std::string::npos) << chd.out;

    const std::string ref = folder / "ref";
    ASSERT_EQ(mkdir(ref.c_str(), 0755), 0);
    const std::vector<std::string> args = {"MOVIE2.MIX", std::to_string(movies[1].block),
                                           std::to_string(movies[1].frames)};
    std::vector<std::string> from_cue = {"--cdrom=../disc.cue"}, from_chd = {"--cdrom=disc.chd"};
    from_cue.insert(from_cue.end(), args.begin(), args.end());
    from_chd.insert(from_chd.end(), args.begin(), args.end());
    ProcessResult reference = run_tammix(ref, from_cue);
    ASSERT_EQ(reference.status, 0) << reference.out << reference.err;
    ProcessResult printed = run_tammix(folder.path(), from_chd);
    EXPECT_EQ(printed.status, 0) << printed.out << printed.err;
    EXPECT_TRUE(read_file(folder / "MOVIE2.MIX") == read_file(ref + "/MOVIE2.MIX"));
}

// A CHD is told by its first bytes whatever its name, and the run never
// writes over it.
TEST(ChdName, ToldByItsMagicAndNeverWrittenOver)
{
    TempFolder folder;
    std::vector<MakerLine> movies = run_maker(folder, "disc", {"--movie=frames=20"}).movies;
    ASSERT_EQ(movies.size(), 1u);
    make_chd(folder, "disc.cue", "disc.image", {});
    const std::vector<unsigned char> image = read_file(folder / "disc.image");
    ProcessResult reference = convert_in_folder(folder, "cue", "disc.cue", movies[0]);
    ASSERT_EQ(reference.status, 0) << reference.out << reference.err;
    expect_same_run(folder, reference, "chd", "disc.image", movies[0]);

    ProcessResult over =
        run_tammix(folder.path(), {"--cdrom=disc.image", "disc.image", std::to_string(movies[0].block), "20"});
    EXPECT_EQ(over.status, 1);
    EXPECT_NE(over.out.find("The output file must not be a file of the disc image.\n"), std::string::npos) << over.out;
    EXPECT_TRUE(read_file(folder / "disc.image") == image);
}

}  // namespace
