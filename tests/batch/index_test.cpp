// SPDX-License-Identifier: GPL-3.0-or-later
// tammix --convert-all --index: each movie's contact sheet beside its MIX
// file and index.html, the page that shows them.
#include <fcntl.h>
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

// A movie that failed is on the page with its failure and no sheet; so
// is one whose source changed since, left with the sheet drawn of it.
TEST(Index, AMovieNotConvertedAndASourceChangedAreWarnedOf)
{
    TempFolder folder;
    run_maker(folder, "disc",
              {"--format=iso", "--movie=frames=30,content=testcard", "--movie=frames=20,content=testcard"});
    ASSERT_EQ(mkdir((folder / "MOVIE2.MIX").c_str(), 0777), 0);
    ProcessResult r = run_tammix(folder.path(), {"--cdrom=disc.iso", "--convert-all", "--force", "--index"});
    EXPECT_EQ(r.status, 1);
    std::string page = read_text(folder / "index.html");
    EXPECT_NE(page.find("<img src=\"MOVIE1.PNG\""), std::string::npos) << page;
    EXPECT_EQ(page.find("MOVIE2.PNG"), std::string::npos) << page;
    EXPECT_NE(page.find("<li>not converted: File open error. ("), std::string::npos) << page;

    ASSERT_EQ(rmdir((folder / "MOVIE2.MIX").c_str()), 0);
    run_maker(folder, "disc", {"--format=iso", "--movie=frames=30,content=testcard,seed=5"});
    r = run_tammix(folder.path(), {"--cdrom=disc.iso", "--convert-all", "--index"});
    EXPECT_EQ(r.status, 1);
    page = read_text(folder / "index.html");
    EXPECT_NE(page.find("<li>the source has changed since its movies here were converted: they are left as they are "
                        "(--force converts them again)</li>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<img src=\"MOVIE1.PNG\""), std::string::npos) << page;
    EXPECT_NE(page.find("<li>left: the source has changed since it was converted"), std::string::npos) << page;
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

namespace {

// A collection of three discs: two movies, one, and one with a sector
// that cannot be read between its two movies. One page at its top shows
// every disc from its record; a rerun scans nothing, keeps the sheets that
// match their MIX files and draws only those that do not.
TEST(Index, OneCollectionPageFromTheRecords)
{
    TempFolder folder;
    const std::string games = folder / "games";
    ASSERT_EQ(mkdir(games.c_str(), 0755), 0);
    run_maker(folder, "games/A #1 (Disc 1)",
              {"--format=cue", "--movie=frames=30,content=testcard", "--movie=frames=20,content=testcard"});
    run_maker(folder, "games/B 100%", {"--format=iso", "--movie=frames=12,content=testcard"});
    const MakerOutput bad =
        run_maker(folder, "games/C",
                  {"--format=cue", "--data-sectors=900", "--movie=at=10,frames=20", "--movie=at=400,frames=20"});
    ASSERT_EQ(bad.movies.size(), 2u);
    // Every user data byte of a raw sector between the movies flipped,
    // past what its parity mends (one BIN: sector s at byte 2352 * s).
    std::vector<unsigned char> bin = read_file(games + "/C.bin");
    const int32_t broken = bad.movies[1].block - 20;
    for (size_t i = 16; i < 16 + 2048; ++i) {
        bin[static_cast<size_t>(broken) * 2352 + i] ^= 0xFF;
    }
    write_file(games + "/C.bin", bin);
    const std::string out = folder / "out";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);

    ProcessResult r = run_tammix(out, {"--cdrom=../games", "--convert-all"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string summary = "\n3 discs, all of them done. With sectors that could not be read: C.cue.\n";
    EXPECT_NE(r.out.find(summary), std::string::npos) << r.out;
    const std::vector<std::string> sheets = {"A #1 (Disc 1)/MOVIE1.PNG", "A #1 (Disc 1)/MOVIE2.PNG",
                                             "B 100%/MOVIE1.PNG", "C/MOVIE1.PNG", "C/MOVIE2.PNG"};
    for (const std::string& sheet : sheets) {
        EXPECT_TRUE(is_png(out + "/" + sheet)) << sheet;
    }
    // No page of its own in a disc's folder: one for the collection.
    EXPECT_NE(access((out + "/C/index.html").c_str(), F_OK), 0);
    const std::string page = read_text(out + "/index.html");
    EXPECT_NE(page.find("<h1>games</h1>"), std::string::npos) << page;
    EXPECT_NE(page.find("<h2>A #1 (Disc 1).cue</h2>"), std::string::npos) << page;
    EXPECT_NE(page.find("<img src=\"A%20%231%20%28Disc%201%29/MOVIE2.PNG\""), std::string::npos) << page;
    EXPECT_NE(page.find("<img src=\"B%20100%25/MOVIE1.PNG\""), std::string::npos) << page;
    EXPECT_NE(page.find("<li>1 sector of the data could not be read (" + std::to_string(broken) +
                        "): the scan cannot tell whether a movie began in it</li>"),
              std::string::npos)
        << page;

    // The rerun: no scan, no sheet drawn again, the same page.
    for (const std::string& sheet : sheets) {
        const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (out + "/" + sheet).c_str(), old, 0), 0);
    }
    r = run_tammix(out, {"--cdrom=../games", "--convert-all"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("block  frames"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(summary), std::string::npos) << r.out;
    EXPECT_EQ(read_text(out + "/index.html"), page);
    for (const std::string& sheet : sheets) {
        struct stat info;
        ASSERT_EQ(stat((out + "/" + sheet).c_str(), &info), 0);
        EXPECT_EQ(info.st_mtim.tv_sec, 1000000000) << sheet;
    }

    // A sheet gone, or one that is not the one drawn, is drawn again; so is
    // the sheet of a MIX file converted again.
    ASSERT_EQ(unlink((out + "/A #1 (Disc 1)/MOVIE1.PNG").c_str()), 0);
    write_text(out + "/B 100%/MOVIE1.PNG", "not the sheet");
    ASSERT_EQ(truncate((out + "/C/MOVIE2.MIX").c_str(), 100), 0);
    r = run_tammix(out, {"--cdrom=../games", "--convert-all"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const std::string& sheet : sheets) {
        EXPECT_TRUE(is_png(out + "/" + sheet)) << sheet;
        struct stat info;
        ASSERT_EQ(stat((out + "/" + sheet).c_str(), &info), 0);
        const bool drawn =
            sheet == "A #1 (Disc 1)/MOVIE1.PNG" || sheet == "B 100%/MOVIE1.PNG" || sheet == "C/MOVIE2.PNG";
        EXPECT_EQ(info.st_mtim.tv_sec != 1000000000, drawn) << sheet;
    }
    EXPECT_EQ(read_text(out + "/index.html"), page);
}

}  // namespace
