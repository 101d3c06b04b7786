// SPDX-License-Identifier: GPL-3.0-or-later
// tammix --convert-all --index: each movie's contact sheet beside its MIX
// file and index.html, the page that shows them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch_fixture.h"
#include "programs.h"
#include "temp_folder.h"

namespace {

bool is_png(const std::string& path)
{
    const std::vector<unsigned char> bytes = read_file(path);
    return bytes.size() > 8 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

TEST(Index, SheetsAndThePageBesideTheMovies)
{
    TempFolder folder;
    run_maker(folder, "Tom & Jerry #1 (Disc 1)",
              {"--format=cue", "--movie=frames=30,content=testcard", "--movie=frames=20,content=testcard"});
    ProcessResult r = run_tammix(folder.path(), {"--cdrom=Tom & Jerry #1 (Disc 1).cue", "--convert-all", "--index"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(is_png(folder / "MOVIE1.PNG"));
    EXPECT_TRUE(is_png(folder / "MOVIE2.PNG"));
    const std::string page = read_text(folder / "index.html");
    EXPECT_NE(page.find("<h2>Tom &amp; Jerry #1 (Disc 1).cue</h2>"), std::string::npos) << page;
    EXPECT_NE(page.find("<img src=\"MOVIE1.PNG\""), std::string::npos) << page;
    EXPECT_NE(page.find("<img src=\"MOVIE2.PNG\""), std::string::npos) << page;
    EXPECT_NE(page.find("<dt>frames</dt><dd>20</dd>"), std::string::npos) << page;
    EXPECT_NE(page.find("<dt>sound</dt><dd>mono "), std::string::npos) << page;

    // A rerun draws the sheets of the movies already there.
    ASSERT_EQ(unlink((folder / "MOVIE2.PNG").c_str()), 0);
    r = run_tammix(folder.path(), {"--cdrom=Tom & Jerry #1 (Disc 1).cue", "--convert-all", "--index"});
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(is_png(folder / "MOVIE2.PNG"));
}

// A movie converted before at a frame rate its sound does not last at.
TEST(Index, LengthsThatDifferAreWarnedOf)
{
    TempFolder folder;
    const MakerOutput made = run_maker(folder, "disc", {"--format=cue", "--movie=frames=30,content=testcard"});
    ASSERT_EQ(made.movies.size(), 1u);
    ProcessResult r = run_tammix(folder.path(), {"--cdrom=disc.cue", "MOVIE1.MIX", std::to_string(made.movies[0].block),
                                                 std::to_string(made.movies[0].frames), "10"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = run_tammix(folder.path(), {"--cdrom=disc.cue", "--convert-all", "--index"});
    const std::string page = read_text(folder / "index.html");
    EXPECT_NE(page.find("<li>the sound lasts 2.01 s and the pictures 3.00 s, more than a frame apart</li>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<dt>fps</dt><dd>10</dd>"), std::string::npos) << page;
}

TEST(Index, ASheetThatCannotBeWrittenIsSaid)
{
    TempFolder folder;
    run_maker(folder, "disc", {"--format=cue", "--movie=frames=30,content=testcard"});
    ASSERT_EQ(mkdir((folder / "MOVIE1.PNG").c_str(), 0777), 0);
    const ProcessResult r = run_tammix(folder.path(), {"--cdrom=disc.cue", "--convert-all", "--index"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tammix: --index: MOVIE1.PNG: cannot write: Is a directory\n");
    EXPECT_TRUE(read_file(folder / "index.html").empty());
}

TEST(Index, GoesWithConvertAllOnly)
{
    TempFolder folder;
    const ProcessResult r = run_tammix(folder.path(), {"--cdrom=disc.cue", "--scan", "--index"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tammix: --index goes with --convert-all (try 'tammix --help')\n");
}

}  // namespace
