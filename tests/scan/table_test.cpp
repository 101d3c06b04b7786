// SPDX-License-Identifier: GPL-3.0-or-later
// What the scan prints: the table, the notes and the closing line.
#include <gtest/gtest.h>

#include "process.h"
#include "tammix/scan/scan_table.h"
#include "tammix/scan/shell_word.h"
#include "text_lines.h"

namespace {

Candidate candidate(int32_t block, uint32_t frames, uint32_t vmin, uint32_t vmax, uint32_t audio)
{
    Candidate c = {};
    c.block = block;
    c.frames = frames;
    c.video_min = vmin;
    c.video_max = vmax;
    c.audio_min = c.audio_max = c.first_audio = audio;
    c.audio_total = uint64_t{frames} * audio;
    return c;
}

ScanOutcome outcome_of(std::vector<Candidate> candidates, const char* source = "game.cue")
{
    ScanOutcome o;
    o.source = source;
    o.min_frames = 8;
    o.sectors = 300000;
    o.candidates = candidates;
    return o;
}

TEST(ScanTable, RowsLookLikeTheExample)
{
    std::vector<std::string> lines = split_lines(scan_table(outcome_of({candidate(12345, 600, 1204, 9812, 526)})));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "block  frames  video bytes/frame  audio bytes/frame  fps  command");
    // 526 bytes of mono sound a frame last 1/15 s: FPS 15.
    EXPECT_EQ(lines[1], "12345     600  1,204 - 9,812      526                15   "
                        "tammix --cdrom=game.cue MOVIE1.MIX 12345 600 15");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "1 candidate, found by structure (frame records that chain for at least 8 frames), "
                        "not read from a table of contents.");
}

TEST(ScanTable, ColumnsWidenAndNumbersAlignRight)
{
    Candidate wide = candidate(250450, 4000, 200, 29994, 2104);
    wide.audio_max = 2108;
    wide.audio_total += 4000 * 4;  // 2,108 bytes a frame: 3.74 frames a second, as 2,104 give
    std::vector<std::string> lines =
        split_lines(scan_table(outcome_of({candidate(466, 40, 1135, 8960, 526), wide}, nullptr)));
    EXPECT_EQ(lines[0], " block  frames  video bytes/frame  audio bytes/frame  fps  command");
    EXPECT_EQ(lines[1], "   466      40  1,135 - 8,960      526                15   tammix MOVIE1.MIX 466 40 15");
    EXPECT_EQ(lines[2], "250450    4000  200 - 29,994       2,104 - 2,108      4    tammix MOVIE2.MIX 250450 4000 4");
}

TEST(ScanTable, Thousands)
{
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {21844, "21,844"}, {1234567, "1,234,567"}};
    for (const auto& c : cases) {
        EXPECT_EQ(with_thousands(c.first), c.second);
    }
}

TEST(ScanTable, NotesSayWhereTheStructureLeavesAChoice)
{
    Candidate silent = candidate(100, 12, 1000, 2000, 0);
    Candidate stereo = candidate(200, 30, 1000, 2000, 1052);
    stereo.stereo_fit = true;
    Candidate joined = candidate(300, 19, 1000, 2000, 526);
    joined.splits.push_back(SplitPlace{9, 311, 9 * 526});
    Candidate long_one = candidate(400, 40000, 1000, 2000, 526);
    std::string text = scan_table(outcome_of({silent, stereo, joined, long_one}));

    EXPECT_NE(text.find("  -    tammix --cdrom=game.cue MOVIE1.MIX 100 12 30 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MOVIE1.MIX: its first frame has no audio"), std::string::npos);
    EXPECT_NE(text.find("if the sound is stereo: tammix --cdrom=game.cue MOVIE2.MIX 200 30 15 11\n"),
              std::string::npos);
    EXPECT_NE(text.find("MOVIE3.MIX may be 2 movies back to back: at block 311 (after 9 frames)"), std::string::npos);
    EXPECT_NE(text.find("\n  tammix --cdrom=game.cue MOVIE3-1.MIX 300 9 15\n"
                        "  tammix --cdrom=game.cue MOVIE3-2.MIX 311 10 15\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("40000  1,000 - 2,000"), std::string::npos);
    EXPECT_NE(text.find("MOVIE4.MIX 400 32766 15\n"), std::string::npos) << "a run takes 32,766 frames at most";
    EXPECT_NE(text.find("MOVIE4.MIX: 40,000 frames are more than one run converts"), std::string::npos);
}

TEST(ScanTable, ClosingLines)
{
    EXPECT_EQ(
        scan_table(outcome_of({})),
        "No candidate: no frame records that chain for at least 8 frames in the 300,000 sectors of the data tracks.\n");
    // Unreadable sectors: the scan goes on past them, and the closing line
    // names them, neighbours as runs.
    struct Case {
        std::vector<int32_t> sectors;
        const char* line;
    };
    const Case cases[] = {
        {{9000}, "Read error at sector 9000: the scan went on past it; a movie that begins there cannot be found.\n"},
        {{1200, 1300, 1301, 1302, 2000},
         "Read errors at 5 sectors, 1200, 1300-1302 and 2000: the scan went on past them; a movie that begins in "
         "one cannot be found.\n"},
        {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20, 23},
         "Read errors at 12 sectors, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19-20 and 1 more run: the scan went on past "
         "them; a movie that begins in one cannot be found.\n"},
    };
    for (const Case& c : cases) {
        ScanOutcome failed = outcome_of({candidate(466, 40, 1135, 8960, 526)});
        failed.unreadable = c.sectors;
        std::string text = scan_table(failed);
        EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), c.line);
        EXPECT_NE(text.find("MOVIE1.MIX 466 40"), std::string::npos);
    }
    ScanOutcome none = outcome_of({});
    none.unreadable = {77};
    EXPECT_EQ(split_lines(scan_table(none)).size(), 2u);
}

TEST(ScanTable, SourceNamesAreQuotedForTheShell)
{
    const std::string names[] = {"plain/disc-1.cue", "my disc.cue", "it's.cue",
                                 "$HOME.cue",        "`date`.cue",  "a\"b\\c.cue",
                                 "~x.cue",           "*.cue",       "d\xC3\xA9j\xC3\xA0.cue"};
    for (const std::string& name : names) {
        ProcessResult echo = run_process({"/bin/sh", "-c", "printf '%s' " + shell_word(name)}, ".");
        EXPECT_EQ(echo.out, name);
    }
    EXPECT_EQ(shell_word("plain/disc-1.cue"), "plain/disc-1.cue");
    EXPECT_EQ(shell_word("--cdrom=it's.cue"), "'--cdrom=it'\\''s.cue'");

    std::string text = scan_table(outcome_of({candidate(466, 40, 1135, 8960, 526)}, "bad\nname.cue"));
    EXPECT_NE(text.find("tammix --cdrom=SOURCE MOVIE1.MIX 466 40 15\n"), std::string::npos) << text;
    EXPECT_NE(text.find("put it in place of SOURCE"), std::string::npos);
}

}  // namespace
