// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of tammix on discs of the test-disc maker with bytes of one
// movie sector flipped, in a BIN, a CloneCD image, a cdrdao TOC's BIN and
// CHDs chdman made from the spoiled BIN: each run either writes the MIX
// file of the whole disc (the sector mended by its parity, or its EDC
// never broken) or stops with "Read error."; never "Completed." with a
// wrong MIX. The maker's sectors are first held against sectors built the
// plain way, so that the offsets flipped are those of ECMA-130.
#include <gtest/gtest.h>

#include <tuple>

#include "chd_fixture.h"
#include "ecma130_sector.h"

namespace {

struct Source {
    const char* name;
    const char* format;               // the maker's --format
    const char* file;                 // the file that holds the raw sectors
    const char* image;                // what tammix is given
    std::vector<std::string> chdman;  // for a CHD: how chdman makes it from the spoiled cue sheet
};

void PrintTo(const Source& c, std::ostream* os)
{
    *os << c.name;
}

const Source SOURCES[] = {
    {"bin", "cue", "disc.bin", "disc.cue", {}},
    {"clonecd", "ccd", "disc.img", "disc.ccd", {}},
    {"toc", "toc", "disc.bin", "disc.toc", {}},
    {"chd_uncompressed", "cue", "disc.bin", "disc.chd", {"-c", "none"}},
    {"chd_cdzl", "cue", "disc.bin", "disc.chd", {"-c", "cdzl"}},
};

struct Flip {
    int at;  // in the raw sector
    uint8_t flip;
};

// MISPLACED: unreadable, its header naming another sector.
enum Outcome { MENDED, UNTOUCHED, UNREADABLE, MISPLACED };

struct DamageCase {
    const char* name;
    int mode;  // of the data track: 1, or 2 for Form 1
    std::vector<Flip> flips;
    Outcome outcome;
    const char* reason;  // of an unreadable sector
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

// Byte (row, column) of the parity's 24 rows of 86 from byte 12 on. The
// four corners below leave two errors in each of two P columns and two Q
// diagonals: nothing mends them.
int cell(int row, int column)
{
    return 12 + 86 * row + column;
}
const std::vector<Flip> RECTANGLE = {
    {cell(2, 4), 0x11}, {cell(15, 4), 0x22}, {cell(2, 30), 0x33}, {cell(15, 30), 0x44}};
const char* const BEYOND_PARITY = "its EDC does not match its bytes, and its P/Q parity cannot mend it";

const DamageCase CASES[] = {
    {"mode1_user_data", 1, {{16 + 500, 0x01}}, MENDED, ""},
    {"mode1_address", 1, {{13, 0x10}}, MENDED, ""},
    {"mode1_mode_byte", 1, {{15, 0x02}}, MENDED, ""},
    {"mode1_edc", 1, {{2065, 0x80}}, MENDED, ""},
    {"mode1_p", 1, {{2076 + 9, 0xFF}}, UNTOUCHED, ""},
    {"mode1_q", 1, {{2248 + 60, 0x04}}, UNTOUCHED, ""},
    {"mode1_two_in_a_column", 1, {{cell(3, 40), 0x01}, {cell(9, 40), 0x02}}, MENDED, ""},
    {"mode1_rectangle", 1, RECTANGLE, UNREADABLE, BEYOND_PARITY},
    {"mode1_sync", 1, {{5, 0x01}}, UNREADABLE, "it does not begin with the sync pattern of a MODE1/2352 sector"},
    {"mode2_user_data", 2, {{24 + 500, 0x01}}, MENDED, ""},
    {"mode2_submode", 2, {{18, 0x28}}, MENDED, ""},  // 08 (data) becomes 20 (Form 2)
    // A Mode 2 header is neither in the EDC nor in the parity: nothing
    // mends it, and its address names the sector after the one asked for.
    {"mode2_address", 2, {{14, 0x01}}, MISPLACED, ""},
    {"mode2_rectangle", 2, RECTANGLE, UNREADABLE, BEYOND_PARITY},
};

uint8_t bcd(int n)
{
    return static_cast<uint8_t>((n / 10) << 4 | n % 10);
}

std::string msf(int address)
{
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", address / 4500, address / 75 % 60, address % 75);
    return text;
}

// Why sector lsn, whose header gives the address of `found`, is not read.
std::string misplaced(int32_t found, int32_t lsn)
{
    return "its header gives the address " + msf(found + 150) + ", not " + msf(lsn + 150) +
           ": it is not the sector asked for";
}

// The raw sector at lsn of an image whose file holds sector 0 first: it
// is the sector built the plain way from its own user data.
std::vector<uint8_t> checked_sector(const std::vector<unsigned char>& file, int32_t lsn, int mode)
{
    const size_t at = static_cast<size_t>(lsn) * 2352;
    EXPECT_LE(at + 2352, file.size());
    if (at + 2352 > file.size()) {
        return {};
    }
    std::vector<uint8_t> sector(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 2352);
    const int address = lsn + 150;
    EXPECT_EQ(sector[12], bcd(address / 4500));
    EXPECT_EQ(sector[13], bcd(address / 75 % 60));
    EXPECT_EQ(sector[14], bcd(address % 75));
    EXPECT_EQ(sector[15], mode);
    EXPECT_TRUE(plain_sector(mode, lsn, &sector[mode == 1 ? 16 : 24]) == sector)
        << "the maker's sector " << lsn << " is not the one built the plain way";
    return sector;
}

class SectorDamage : public ::testing::TestWithParam<std::tuple<Source, DamageCase>> {};

TEST_P(SectorDamage, MendedOrReadErrorNeverAWrongMix)
{
    const Source& s = std::get<0>(GetParam());
    const DamageCase& c = std::get<1>(GetParam());
    TempFolder folder;
    const std::vector<MakerLine> movies =
        run_maker(folder, "disc",
                  {std::string("--format=") + s.format, c.mode == 1 ? "--mode=mode1" : "--mode=mode2",
                   "--tail-audio=100", "--movie=frames=30"})
            .movies;
    ASSERT_EQ(movies.size(), 1u);
    const bool chd = !s.chdman.empty();
    if (chd) {
        make_chd(folder, "disc.cue", "disc.chd", s.chdman);
    }
    const ProcessResult reference = convert_in_folder(folder, "whole", s.image, movies[0]);
    ASSERT_EQ(reference.status, 0) << reference.out << reference.err;
    ASSERT_NE(reference.out.find("\nCompleted.\n"), std::string::npos) << reference.out;
    // Only the run's own notes (pictures and sound at another length),
    // which the damaged run gives as well.
    ASSERT_EQ(reference.err.find("cannot read"), std::string::npos) << reference.err;

    const int32_t lsn = movies[0].block + 3;
    std::vector<unsigned char> file = read_file(folder / s.file);
    ASSERT_FALSE(checked_sector(file, lsn, c.mode).empty());
    for (const Flip& f : c.flips) {
        file[static_cast<size_t>(lsn) * 2352 + f.at] ^= f.flip;
    }
    write_file(folder / s.file, file);
    if (chd) {
        ASSERT_EQ(remove((folder / "disc.chd").c_str()), 0);
        make_chd(folder, "disc.cue", "disc.chd", s.chdman);
    }

    const ProcessResult run = convert_in_folder(folder, "spoiled", s.image, movies[0]);
    const std::string sector = "sector " + std::to_string(lsn) + " of '../" + s.image + "'";
    if (c.outcome == UNREADABLE || c.outcome == MISPLACED) {
        // The flip turns the frame's last digit from even to odd or back:
        // the sector after or before.
        const int32_t found = (lsn + 150) % 75 % 2 == 0 ? lsn + 1 : lsn - 1;
        const std::string reason = c.outcome == MISPLACED ? misplaced(found, lsn) : c.reason;
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out.find("Completed."), std::string::npos) << run.out;
        EXPECT_GE(run.out.size(), 12u);
        EXPECT_EQ(run.out.substr(run.out.size() - 12), "Read error.\n") << run.out;
        EXPECT_EQ(run.err, "tammix: cannot read " + sector + ": " + reason + "\n");
        return;
    }
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, reference.out);
    EXPECT_TRUE(read_file(folder / "spoiled/OUT.MIX") == read_file(folder / "whole/OUT.MIX"))
        << "the MIX file differs from that of the whole disc";
    if (c.outcome == MENDED) {
        const size_t n = c.flips.size();
        EXPECT_EQ(run.err, "tammix: " + sector +
                               " corrected: its EDC did not match its bytes, and its P/Q parity mended " +
                               std::to_string(n) + (n == 1 ? " byte\n" : " bytes\n") + reference.err);
    } else {
        EXPECT_EQ(run.err, reference.err);
    }
}

INSTANTIATE_TEST_SUITE_P(Flips, SectorDamage,
                         ::testing::Combine(::testing::ValuesIn(SOURCES), ::testing::ValuesIn(CASES)),
                         [](const ::testing::TestParamInfo<std::tuple<Source, DamageCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The scan reads every data sector as a run does: a mended sector lets it
// list what it lists on the whole disc, an unreadable one stops it there.
// The track list reads no user data, and a damaged sector of the data
// track's INDEX 01 is no reason to refuse the disc.
TEST(SectorDamage, ScanAndTrackList)
{
    TempFolder folder;
    const std::vector<MakerLine> movies =
        run_maker(folder, "disc", {"--movie=frames=20", "--movie=at=200,frames=20"}).movies;
    ASSERT_EQ(movies.size(), 2u);
    const ProcessResult scan = run_tammix(folder.path(), {"--cdrom=disc.cue", "--scan"});
    const ProcessResult tracks = run_tammix(folder.path(), {"--cdrom=disc.cue", "--tracks"});
    ASSERT_EQ(scan.status, 0) << scan.err;
    ASSERT_EQ(tracks.status, 0) << tracks.err;
    const std::vector<unsigned char> whole = read_file(folder / "disc.bin");

    const int32_t mended = movies[0].block + 2, lost = movies[1].block - 20;
    std::vector<unsigned char> file = whole;
    file[static_cast<size_t>(mended) * 2352 + 700] ^= 0x01;
    write_file(folder / "disc.bin", file);
    const ProcessResult mended_scan = run_tammix(folder.path(), {"--cdrom=disc.cue", "--scan"});
    EXPECT_EQ(mended_scan.status, 0);
    EXPECT_EQ(mended_scan.out, scan.out);
    EXPECT_NE(mended_scan.err.find("sector " + std::to_string(mended) + " of 'disc.cue' corrected"), std::string::npos)
        << mended_scan.err;

    // The data track's INDEX 01 sector, 150 after the 300 of audio, and
    // one between the movies, beyond mending.
    for (int32_t lsn : {300 + 150, lost}) {
        for (const Flip& f : RECTANGLE) {
            file[static_cast<size_t>(lsn) * 2352 + f.at] ^= f.flip;
        }
    }
    write_file(folder / "disc.bin", file);
    const ProcessResult lost_tracks = run_tammix(folder.path(), {"--cdrom=disc.cue", "--tracks"});
    EXPECT_EQ(lost_tracks.status, 0) << lost_tracks.err;
    EXPECT_EQ(lost_tracks.out, tracks.out);
    EXPECT_EQ(lost_tracks.err, "");
    const ProcessResult lost_scan = run_tammix(folder.path(), {"--cdrom=disc.cue", "--scan"});
    EXPECT_EQ(lost_scan.status, 1);
    EXPECT_NE(lost_scan.out.find("Read errors at 2 sectors, 450 and " + std::to_string(lost) + ": the scan went on"),
              std::string::npos)
        << lost_scan.out;
    EXPECT_NE(lost_scan.err.find("cannot read sector 450 of 'disc.cue': " + std::string(BEYOND_PARITY)),
              std::string::npos)
        << lost_scan.err;
}

}  // namespace
