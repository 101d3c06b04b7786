// SPDX-License-Identifier: GPL-3.0-or-later
// tammix --scan on discs from the test-disc maker: it lists exactly the
// movies placed there, and the commands it prints convert each to the MIX
// file the converter writes from the right arguments.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <fstream>

#include "scan_fixture.h"

namespace {

std::string sizes_list(const std::vector<std::pair<int, int>>& sizes)
{
    std::string list;
    for (const auto& s : sizes) {
        list += (list.empty() ? "" : "/") + std::to_string(s.first) + ":" + std::to_string(s.second);
    }
    return list;
}

// Ten records of 2,104 audio bytes that end exactly at the end of their
// 24th sector; no other record begins at a sector's first byte.
std::string exact_sizes(int audio)
{
    std::vector<std::pair<int, int>> sizes(9, {3000, audio});
    sizes.push_back({24 * 2048 - 9 * (3004 + audio) - 4 - audio, audio});
    return sizes_list(sizes);
}

std::string note_line(const std::string& out, const std::string& start)
{
    size_t at = out.find("\n" + start);
    if (at == std::string::npos) {
        return "";
    }
    return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// Runs the printed command in the disc's folder, and the converter with the
// right arguments in a folder of its own under the same output name.
void expect_same_mix(const TempFolder& folder, const std::string& image, const std::string& command,
                     const std::string& file, const MakerLine& movie, const std::vector<std::string>& extra)
{
    SCOPED_TRACE(command);
    ProcessResult printed = run_printed(folder.path(), command);
    ASSERT_EQ(printed.status, 0) << printed.out << printed.err;
    static int references = 0;
    std::string ref = folder / ("ref" + std::to_string(++references));
    ASSERT_EQ(mkdir(ref.c_str(), 0755), 0);
    std::vector<std::string> args = {"--cdrom=../" + image, file, std::to_string(movie.block),
                                     std::to_string(movie.frames)};
    args.insert(args.end(), extra.begin(), extra.end());
    ProcessResult right = run_tammix(ref, args);
    ASSERT_EQ(right.status, 0) << right.out << right.err;
    std::vector<unsigned char> mix = read_file(folder / file);
    EXPECT_FALSE(mix.empty());
    EXPECT_TRUE(mix == read_file(ref + "/" + file)) << file << " differs from the converter's";
}

TEST(ScanDisc, ListsEveryMovieOfAMixedDiscAndNothingElse)
{
    TempFolder folder;
    MakerOutput disc =
        make_disc(folder, "disc",
                  {"--data-sectors=6000", "--decoys=30",
                   "--movie=at=0,frames=40",                      // the data track's first sector
                   "--movie=frames=30,stereo",                    // the sector after the last byte
                   "--movie=at=1500,sizes=" + exact_sizes(2104),  // ends at a sector's end
                   "--movie=frames=25,audio=263",                 // right after it, other audio
                   "--movie=at=3000,frames=50,video=1300-30000,audio=4208", "--movie=at=5000,frames=12,audio=0"});
    ASSERT_EQ(disc.movies.size(), 6u);
    ASSERT_EQ(disc.decoys.size(), 30u);
    ProcessResult scan = run_tammix(folder.path(), {"--cdrom=disc.cue", "--scan"});
    ASSERT_EQ(scan.status, 0) << scan.err;
    EXPECT_EQ(scan.err, "");
    std::vector<Listed> rows = table_rows(scan.out);
    EXPECT_EQ(placed_of(rows), disc.movies) << scan.out;
    EXPECT_NE(scan.out.find("\n6 candidates, found by structure"), std::string::npos) << scan.out;
    EXPECT_EQ(scan.out.find("back to back"), std::string::npos) << scan.out;
    ASSERT_EQ(rows.size(), 6u);

    // The rates at which the pictures last as long as the sound in mono:
    // the chip's 15,734 Hz over two samples a byte of 526 (14.96), 1,052
    // (7.48), 2,104 (3.74), 263 and 4,208 (1.87) bytes a frame; no sound: no
    // rate to estimate.
    const std::vector<std::string> extras[] = {{"15"}, {"7"}, {"4"}, {"30"}, {"2"}, {"30", "0"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string file = "MOVIE" + std::to_string(i + 1) + ".MIX";
        expect_same_mix(folder, "disc.cue", rows[i].command, file, disc.movies[i], extras[i]);
    }
    // The stereo reading of movie 2, as its note gives it.
    std::string note = note_line(scan.out, "MOVIE2.MIX: the audio chunks could also be stereo");
    std::string command = note.substr(note.find("tammix "));
    ASSERT_EQ(remove((folder / "MOVIE2.MIX").c_str()), 0);
    expect_same_mix(folder, "disc.cue", command, "MOVIE2.MIX", disc.movies[1], {"15", "11"});
}

TEST(ScanDisc, BackToBackMoviesWithTheSameAudioAreNamedAsSuch)
{
    TempFolder folder;
    MakerOutput disc =
        make_disc(folder, "disc",
                  {"--data-sectors=400", "--movie=at=20,sizes=" + exact_sizes(526), "--movie=frames=20,audio=526"});
    ASSERT_EQ(disc.movies.size(), 2u);
    ProcessResult scan = run_tammix(folder.path(), {"--cdrom=disc.cue", "--scan"});
    ASSERT_EQ(scan.status, 0) << scan.err;
    EXPECT_EQ(placed_of(table_rows(scan.out)), (std::vector<MakerLine>{{disc.movies[0].block, 30}})) << scan.out;
    std::string note = note_line(scan.out, "MOVIE1.MIX may be 2 movies back to back: at block " +
                                               std::to_string(disc.movies[1].block) + " (after 10 frames)");
    EXPECT_FALSE(note.empty()) << scan.out;
    std::vector<std::string> parts = indented_lines(scan.out);
    ASSERT_EQ(parts.size(), 2u) << scan.out;
    expect_same_mix(folder, "disc.cue", parts[0], "MOVIE1-1.MIX", disc.movies[0], {"15"});
    expect_same_mix(folder, "disc.cue", parts[1], "MOVIE1-2.MIX", disc.movies[1], {"15"});
}

TEST(ScanDisc, ZeroFilledIsoImage)
{
    TempFolder folder;
    MakerOutput disc = make_disc(folder, "disc",
                                 {"--format=iso", "--fill=zero", "--data-sectors=2000", "--movie=at=0,frames=10",
                                  "--movie=at=100,frames=20,stereo", "--movie=at=700,frames=15,audio=263",
                                  "--movie=at=1900,frames=8,video=20000-32767,audio=32767"});
    ProcessResult scan = run_tammix(folder.path(), {"--cdrom=disc.iso", "--scan"});
    ASSERT_EQ(scan.status, 0) << scan.err;
    std::vector<Listed> rows = table_rows(scan.out);
    EXPECT_EQ(placed_of(rows), disc.movies) << scan.out;
    ASSERT_EQ(rows.size(), 4u);
    // 32,767 bytes a frame last 4 s in mono: FPS 1, the least there is.
    expect_same_mix(folder, "disc.iso", rows[3].command, "MOVIE4.MIX", disc.movies[3], {"1"});
}

// Regular data before a movie: 20 sectors of 32-bit counters, sector i
// holding the word i 512 times, read as records of 4-byte "pictures". None
// begins as a RAINBOW strip, so no chain is listed there and none hides the
// movie after them.
TEST(ScanDisc, CountersBeforeAMovieAreNoMovie)
{
    TempFolder folder;
    MakerOutput disc = make_disc(folder, "disc", {"--format=iso", "--data-sectors=200", "--movie=at=20,frames=30"});
    ASSERT_EQ(disc.movies, (std::vector<MakerLine>{{20, 30}}));
    {
        std::fstream iso(folder / "disc.iso", std::ios::in | std::ios::out | std::ios::binary);
        for (uint32_t i = 0; i < 20; ++i) {
            const char word[4] = {static_cast<char>(i), 0, 0, 0};
            for (int n = 0; n < 512; ++n) {
                iso.write(word, 4);
            }
        }
        ASSERT_TRUE(iso.good());
    }
    ProcessResult scan = run_tammix(folder.path(), {"--cdrom=disc.iso", "--scan"});
    ASSERT_EQ(scan.status, 0) << scan.err;
    std::vector<Listed> rows = table_rows(scan.out);
    EXPECT_EQ(placed_of(rows), disc.movies) << scan.out;
    ASSERT_EQ(rows.size(), 1u);
    expect_same_mix(folder, "disc.iso", rows[0].command, "MOVIE1.MIX", disc.movies[0], {"15"});
}

TEST(ScanDisc, NoMovieNoCandidate)
{
    const std::vector<std::vector<std::string>> discs = {
        {"--data-sectors=3000", "--decoys=60"},
        {"--data-sectors=3000", "--fill=zero", "--decoys=20"},
        {"--format=split", "--data-sectors=500", "--tail-audio=100"},
    };
    for (const auto& options : discs) {
        TempFolder folder;
        make_disc(folder, "disc", options);
        ProcessResult scan = run_tammix(folder.path(), {"--cdrom=disc.cue", "--scan"});
        EXPECT_EQ(scan.status, 0) << scan.err;
        EXPECT_EQ(scan.out.rfind("No candidate: no frame records that chain for at least 8 frames in the ", 0), 0u)
            << scan.out;
        EXPECT_EQ(std::count(scan.out.begin(), scan.out.end(), '\n'), 1);
    }
}

// The decoys are chains of one to seven frames: the least frame count
// alone keeps them out, and with it lowered they are found, exactly.
TEST(ScanDisc, DecoysAreFoundOnlyWhenShortChainsCount)
{
    TempFolder folder;
    MakerOutput disc = make_disc(folder, "disc", {"--data-sectors=3000", "--decoys=25", "--movie=at=1000,frames=9"});
    ProcessResult scan = run_tammix(folder.path(), {"--cdrom=disc.cue", "--scan", "--min-frames=2"});
    ASSERT_EQ(scan.status, 0) << scan.err;
    std::vector<MakerLine> expected = disc.movies;
    for (const MakerLine& d : disc.decoys) {
        if (d.frames >= 2) {
            expected.push_back(d);
        }
    }
    std::sort(expected.begin(), expected.end(),
              [](const MakerLine& a, const MakerLine& b) { return a.block < b.block; });
    EXPECT_EQ(placed_of(table_rows(scan.out)), expected) << scan.out;
    EXPECT_NE(scan.out.find("(frame records that chain for at least 2 frames)"), std::string::npos);
}

TEST(ScanDisc, SourceNamesThatNeedQuoting)
{
    TempFolder folder;
    MakerOutput disc = make_disc(folder, "disc", {"--data-sectors=300", "--movie=at=50,frames=10"});
    std::string name = "it's a $disc.cue";
    ASSERT_EQ(rename((folder / "disc.cue").c_str(), (folder / name).c_str()), 0);
    ProcessResult scan = run_tammix(folder.path(), {"--cdrom=" + name, "--scan"});
    ASSERT_EQ(scan.status, 0) << scan.err;
    std::vector<Listed> rows = table_rows(scan.out);
    ASSERT_EQ(rows.size(), 1u) << scan.out;
    expect_same_mix(folder, name, rows[0].command, "MOVIE1.MIX", disc.movies[0], {"15"});
}

TEST(ScanDisc, SourceThatCannotBeRead)
{
    TempFolder folder;
    ProcessResult missing = run_tammix(folder.path(), {"--cdrom=none.cue", "--scan"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Nothing scanned: the source cannot be read.\n");
    EXPECT_NE(missing.err.find("none.cue"), std::string::npos) << missing.err;

    // A Form 2 sector in a Mode 2 data track cannot be read as data: the
    // scan names it and goes on past it to the movie after it.
    MakerOutput disc = make_disc(
        folder, "disc", {"--mode=mode2", "--data-sectors=1000", "--movie=at=10,frames=20", "--movie=at=800,frames=20"});
    const long bad_sector = 1000;  // LSN, also the sector's place in the single BIN
    {
        // Both copies of the subheader's submode byte say Form 2, and the
        // bytes after the EDC are a Form 2 sector's data, not parity.
        std::fstream bin(folder / "disc.bin", std::ios::in | std::ios::out | std::ios::binary);
        bin.seekp(bad_sector * 2352 + 18);
        bin.put(0x20);
        bin.seekp(bad_sector * 2352 + 22);
        bin.put(0x20);
        bin.seekp(bad_sector * 2352 + 2076);
        bin << std::string(2352 - 2076, '\x5A');
    }
    ProcessResult scan = run_tammix(folder.path(), {"--cdrom=disc.cue", "--scan"});
    EXPECT_EQ(scan.status, 1);
    EXPECT_EQ(placed_of(table_rows(scan.out)), disc.movies) << scan.out;
    EXPECT_NE(scan.out.find("\nRead error at sector 1000: the scan went on past it"), std::string::npos) << scan.out;
    EXPECT_NE(scan.err.find("sector 1000"), std::string::npos) << scan.err;
}

TEST(ScanDisc, OptionErrors)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--scan", "OUT.MIX"},         {"--min-frames=3", "OUT.MIX", "0", "1"},
        {"--scan", "--min-frames=0"},  {"--scan", "--min-frames=32767"},
        {"--scan", "--min-frames=8x"}, {"--scan", "--min-frames="},
    };
    TempFolder folder;
    for (const auto& args : cases) {
        ProcessResult r = run_tammix(folder.path(), args);
        EXPECT_EQ(r.status, 1) << args[1];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("tammix: ", 0), 0u) << r.err;
    }
}

// A smoke test of speed only: the figure for a full disc is measured by
// hand. 40,000 sectors of noise and movies take a fraction of a second.
TEST(ScanDisc, ScansAtAboutTheSpeedOfReading)
{
    TempFolder folder;
    MakerOutput disc = make_disc(
        folder, "disc",
        {"--data-sectors=40000", "--decoys=200", "--movie=at=100,frames=2000", "--movie=at=30000,frames=1000,stereo"});
    timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    ProcessResult scan = run_tammix(folder.path(), {"--cdrom=disc.cue", "--scan"});
    clock_gettime(CLOCK_MONOTONIC, &end);
    ASSERT_EQ(scan.status, 0) << scan.err;
    std::vector<MakerLine> rows = placed_of(table_rows(scan.out));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), disc.movies[0]);
    EXPECT_EQ(rows.back(), disc.movies[1]);
    double seconds =
        static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
    EXPECT_LT(seconds, 10.0);
}

}  // namespace
