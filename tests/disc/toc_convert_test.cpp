// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of tammix on TOC images: the maker's TOC disc, cdrdao's
// toc2cue sheet of it and chdman's TOC of its CUE disc must all convert as
// the maker's CUE disc does.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "disc_fixture.h"
#include "show_toc.h"

namespace {

struct Conversion {
    ProcessResult result;
    std::vector<unsigned char> mix;
};

// Converts the movie of `image` in folder to OUT.MIX, then removes it.
Conversion convert(const TempFolder& folder, const std::string& image, int32_t block, int32_t frames)
{
    Conversion run;
    run.result =
        run_tammix(folder.path(), {"--cdrom=" + image, "OUT.MIX", std::to_string(block), std::to_string(frames)});
    run.mix = read_file(folder / "OUT.MIX");
    remove((folder / "OUT.MIX").c_str());
    return run;
}

void expect_same(const Conversion& got, const Conversion& want)
{
    EXPECT_EQ(got.result.status, 0) << got.result.out << got.result.err;
    EXPECT_EQ(got.result.err, want.result.err);
    EXPECT_EQ(got.result.out, want.result.out);  // the disc line too
    EXPECT_FALSE(got.mix.empty());
    EXPECT_TRUE(got.mix == want.mix);
}

// Standard output after the disc line and the block line.
std::string after_block(const std::string& out)
{
    const size_t first = out.find('\n');
    return first == std::string::npos ? "" : out.substr(out.find('\n', first + 1) + 1);
}

bool have(const char* program)
{
    return access(program, X_OK) == 0;
}

std::vector<std::string> with(const char* format, const std::vector<std::string>& options)
{
    std::vector<std::string> all = {format};
    all.insert(all.end(), options.begin(), options.end());
    return all;
}

class TocDisc : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(TocDisc, ConvertsAsTheCueDiscAndSoDoesItsToc2cueSheet)
{
    TempFolder cue, toc;
    const MadeMovie a = make_disc(cue, "disc", with("--format=cue", GetParam()))[0];
    const MadeMovie b = make_disc(toc, "disc", with("--format=toc", GetParam()))[0];
    ASSERT_EQ(a.block, b.block);
    ASSERT_EQ(read_file(cue / "disc.bin"), read_file(toc / "disc.bin"));
    const Conversion want = convert(cue, "disc.cue", a.block, a.frames);
    ASSERT_EQ(want.result.status, 0) << want.result.err;
    expect_same(convert(toc, "disc.toc", a.block, a.frames), want);

    if (!have(TOC2CUE_PROGRAM)) {
        GTEST_SKIP() << "toc2cue is not installed";
    }
    ProcessResult made = run_process({TOC2CUE_PROGRAM, "disc.toc", "sheet.cue"}, toc.path());
    ASSERT_EQ(made.status, 0) << made.err;
    expect_same(convert(toc, "sheet.cue", a.block, a.frames), want);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TocDisc,
    ::testing::Values(std::vector<std::string>{"--movie=frames=12"},
                      std::vector<std::string>{"--pregap=line", "--movie=frames=8,audio=1052"},
                      std::vector<std::string>{"--pregap=none", "--tail-audio=90", "--movie=frames=6"},
                      std::vector<std::string>{"--mode=mode1-2048", "--tail-audio=75", "--movie=frames=10"},
                      std::vector<std::string>{"--mode=mode2", "--movie=frames=7"},
                      std::vector<std::string>{"--lead-audio=0", "--movie=at=0,frames=5"}));

// chdman's TOC of a CHD made from the CUE disc. Without a stored pregap
// it is the same disc. With one, chdman writes the pregap twice: as a ZERO
// statement, and again as the DATAFILE's first sectors, from which START
// counts. By cdrdao's own reading the data track's INDEX 01 is then where
// the stored pregap begins, the track's sectors lie 150 sectors later and
// the disc is 150 sectors longer: the movie is read there, and the disc
// line is the one show-toc gives.
TEST(ChdmanToc, ConvertsAsTheCueDisc)
{
    if (!have(CHDMAN_PROGRAM) || !have(CDRDAO_PROGRAM)) {
        GTEST_SKIP() << "chdman or cdrdao is not installed";
    }
    for (const char* pregap : {"--pregap=line", "--pregap=stored"}) {
        SCOPED_TRACE(pregap);
        TempFolder folder;
        const MadeMovie movie =
            make_disc(folder, "disc", {"--format=cue", pregap, "--tail-audio=80", "--movie=frames=9"})[0];
        ASSERT_EQ(run_process({CHDMAN_PROGRAM, "createcd", "-i", "disc.cue", "-o", "disc.chd"}, folder.path()).status,
                  0);
        ProcessResult extracted =
            run_process({CHDMAN_PROGRAM, "extractcd", "-i", "disc.chd", "-o", "x.toc", "-ob", "x.bin"}, folder.path());
        ASSERT_EQ(extracted.status, 0) << extracted.err;
        std::vector<ShownTrack> shown;
        std::string said;
        ASSERT_TRUE(show_toc(folder.path(), "x.toc", &shown, &said)) << said;
        ASSERT_EQ(shown.size(), 3u);

        const Conversion want = convert(folder, "disc.cue", movie.block, movie.frames);
        ASSERT_EQ(want.result.status, 0) << want.result.err;
        const int32_t doubled = pregap[9] == 's' ? 150 : 0;
        EXPECT_EQ(shown[1].start, 300 + 150);
        const Conversion got = convert(folder, "x.toc", movie.block + doubled, movie.frames);
        const std::string line = "start=1 end=3 total=" + std::to_string(shown.back().end) + "\n";
        EXPECT_EQ(got.result.out.substr(0, line.size()), line);
        EXPECT_EQ(after_block(got.result.out), after_block(want.result.out));
        EXPECT_EQ(got.result.err, want.result.err);
        EXPECT_TRUE(got.mix == want.mix);
        if (doubled == 0) {
            expect_same(got, want);
        }
    }
}

// A TOC's file names are looked up from the TOC's folder only: a file of
// that name in the current folder is never read instead.
TEST(TocNames, FileOnlyInTheCurrentFolderIsNotFound)
{
    TempFolder folder;
    const MadeMovie movie = make_disc(folder, "only", {"--format=cue", "--lead-audio=0", "--movie=at=0,frames=3"})[0];
    ASSERT_EQ(mkdir((folder / "sub").c_str(), 0755), 0);
    const std::string text = "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"only.bin\"\n";
    write_file(folder / "sub/disc.toc", std::vector<unsigned char>(text.begin(), text.end()));
    ProcessResult r = run_tammix(folder.path(), {"--cdrom=sub/disc.toc", "OUT.MIX", std::to_string(movie.block), "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "MSCDEX is not installed.\n");
    EXPECT_EQ(r.err,
              "tammix: cannot open 'sub/only.bin', named on line 3 of 'sub/disc.toc': No such file or directory\n");
    EXPECT_EQ(access((folder / "OUT.MIX").c_str(), F_OK), -1);

    // Beside the TOC, the same file is read.
    ASSERT_EQ(rename((folder / "only.bin").c_str(), (folder / "sub/only.bin").c_str()), 0);
    Conversion run = convert(folder, "sub/disc.toc", movie.block, 3);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.err, run_notes(movie));
}

}  // namespace
