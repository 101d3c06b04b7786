// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of tammix on every kind of raw image, its sectors changed in
// the file the image is made from: a sector copied over the next one (its
// EDC holds, its header names the sector before) is a read error, never
// part of a MIX file; sectors never sealed (EDC and parity all zeros) are
// read as stored, with one note saying how many. An image of the data
// track alone, numbered from 0, keeps its disc's addresses and reads alike.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <tuple>

#include "chd_fixture.h"
#include "nrg_image.h"

namespace {

enum Kind { CUE, CCD, TOC, CHD_NONE, CHD_CDZL, NRG, ONE_TRACK };

struct RawSource {
    const char* name;
    Kind kind;
    int mode;
    const char* format;  // the maker's --format
    const char* file;    // the file of raw sectors the maker writes
    const char* image;   // what tammix is given
};

void PrintTo(const RawSource& c, std::ostream* os)
{
    *os << c.name;
}

const RawSource SOURCES[] = {
    {"cue_mode1", CUE, 1, "cue", "disc.bin", "disc.cue"},
    {"cue_mode2", CUE, 2, "cue", "disc.bin", "disc.cue"},
    {"clonecd", CCD, 1, "ccd", "disc.img", "disc.ccd"},
    {"toc_mode2", TOC, 2, "toc", "disc.bin", "disc.toc"},
    {"chd_uncompressed", CHD_NONE, 1, "cue", "disc.bin", "disc.chd"},
    {"chd_cdzl_mode2", CHD_CDZL, 2, "cue", "disc.bin", "disc.chd"},
    {"nrg", NRG, 1, "cue", "disc.bin", "disc.nrg"},
    {"one_track", ONE_TRACK, 1, "cue", "disc.bin", "track.cue"},
};

// The data track of the maker's default disc begins, its pregap stored,
// after 300 sectors of audio.
enum { DATA_TRACK_START = 300 };

using Change = std::function<void(std::vector<unsigned char>& file, int32_t block)>;

unsigned char* sector_at(std::vector<unsigned char>& file, int32_t lsn)
{
    return &file[static_cast<size_t>(lsn) * 2352];
}

void copy_over_next(std::vector<unsigned char>& file, int32_t lsn)
{
    memcpy(sector_at(file, lsn + 1), sector_at(file, lsn), 2352);
}

// The EDC and both parity fields of the sector zeroed.
void unseal(std::vector<unsigned char>& file, int32_t lsn)
{
    unsigned char* sector = sector_at(file, lsn);
    memset(sector + (sector[15] == 1 ? 2064 : 2072), 0, 4);
    memset(sector + 2076, 0, 2352 - 2076);
}

std::string msf(int32_t lsn)
{
    const int32_t a = lsn + 150;
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", a / 4500, a / 75 % 60, a % 75);
    return text;
}

struct AddressCase {
    const char* name;
    Change change;
    int misplaced;  // the sector after the movie's first that is refused, -1 when the run completes
    int unsealed;   // sectors the note counts: those read before the run ends
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name;
}

const AddressCase CASES[] = {
    {"copied_over_next", [](std::vector<unsigned char>& f, int32_t b) { copy_over_next(f, b + 2); }, 3, 0},
    {"unsealed",
     [](std::vector<unsigned char>& f, int32_t b) {
         for (int32_t lsn = b; lsn < b + 5; lsn++) {
             unseal(f, lsn);
         }
     },
     -1, 5},
    {"unsealed_copied_over_next",
     [](std::vector<unsigned char>& f, int32_t b) {
         for (int32_t lsn = b; lsn < b + 5; lsn++) {
             unseal(f, lsn);
         }
         copy_over_next(f, b + 2);
     },
     3, 3},
};

// The run's note on the sectors it read unchecked.
std::string unsealed_note(int count, const std::string& image)
{
    return count == 0 ? ""
                      : "tammix: " + std::to_string(count) + " sectors of " + image +
                            " read as they are stored, unchecked: their EDC and P/Q parity were never written "
                            "(all zeros)\n";
}

// Makes the image tammix is given from the maker's (changed) raw file.
void make_image(const TempFolder& folder, const RawSource& s)
{
    switch (s.kind) {
    case CHD_NONE:
    case CHD_CDZL:
        remove((folder / "disc.chd").c_str());
        make_chd(folder, "disc.cue", "disc.chd", {"-c", s.kind == CHD_NONE ? "none" : "cdzl"});
        break;
    case NRG: {
        const std::vector<unsigned char> image = nrg_of_cue(read_text(folder / "disc.cue"), read_file(folder / s.file));
        ASSERT_FALSE(image.empty());
        write_file(folder / "disc.nrg", image);
        break;
    }
    case ONE_TRACK: {
        // The data track saved alone, its pregap in its file, as Redump's
        // track files are: the headers keep the disc's addresses.
        const std::vector<unsigned char> bin = read_file(folder / s.file);
        write_file(folder / "track.bin", std::vector<unsigned char>(bin.begin() + DATA_TRACK_START * 2352, bin.end()));
        write_text(folder / "track.cue",
                   "FILE \"track.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n");
        break;
    }
    default: break;
    }
}

class SectorAddress : public ::testing::TestWithParam<std::tuple<RawSource, AddressCase>> {};

TEST_P(SectorAddress, WrongPlaceIsAReadErrorUnsealedIsReadAsStored)
{
    const RawSource& s = std::get<0>(GetParam());
    const AddressCase& c = std::get<1>(GetParam());
    TempFolder folder;
    const std::vector<MakerLine> movies =
        run_maker(folder, "disc",
                  {std::string("--format=") + s.format, s.mode == 1 ? "--mode=mode1" : "--mode=mode2",
                   "--tail-audio=100", "--movie=frames=30"})
            .movies;
    ASSERT_EQ(movies.size(), 1u);
    MakerLine movie = movies[0];
    const int32_t block = movie.block;
    if (s.kind == ONE_TRACK) {
        movie.block -= DATA_TRACK_START;
    }
    make_image(folder, s);
    const ProcessResult reference = convert_in_folder(folder, "whole", s.image, movie);
    ASSERT_EQ(reference.status, 0) << reference.out << reference.err;

    std::vector<unsigned char> file = read_file(folder / s.file);
    c.change(file, block);
    write_file(folder / s.file, file);
    make_image(folder, s);
    const ProcessResult run = convert_in_folder(folder, "changed", s.image, movie);
    const std::string image = "'../" + std::string(s.image) + "'";
    if (c.misplaced >= 0) {
        const int32_t lsn = movie.block + c.misplaced;
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out.find("Completed."), std::string::npos) << run.out;
        EXPECT_GE(run.out.size(), 12u);
        EXPECT_EQ(run.out.substr(run.out.size() - 12), "Read error.\n") << run.out;
        // The header gives the disc's address, the sector asked for too.
        const int32_t on_disc = block + c.misplaced;
        EXPECT_EQ(run.err, "tammix: cannot read sector " + std::to_string(lsn) + " of " + image +
                               ": its header gives the address " + msf(on_disc - 1) + ", not " + msf(on_disc) +
                               ": it is not the sector asked for\n" + unsealed_note(c.unsealed, image));
        return;
    }
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, reference.out);
    EXPECT_TRUE(read_file(folder / "changed/OUT.MIX") == read_file(folder / "whole/OUT.MIX"))
        << "the MIX file differs from that of the sealed disc";
    EXPECT_EQ(run.err, reference.err + unsealed_note(c.unsealed, image));
}

INSTANTIATE_TEST_SUITE_P(Sources, SectorAddress,
                         ::testing::Combine(::testing::ValuesIn(SOURCES), ::testing::ValuesIn(CASES)),
                         [](const ::testing::TestParamInfo<std::tuple<RawSource, AddressCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
