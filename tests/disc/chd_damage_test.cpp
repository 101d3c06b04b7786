// SPDX-License-Identifier: GPL-3.0-or-later
// CHD images that are damaged, cut short or not of a kind this reader
// knows: each run fails with the reason, never "Completed.", and no
// sector of a bad hunk is taken as data.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "chd_fixture.h"
#include "disc/chd/chd_header.h"
#include "disc/chd/chd_map.h"

namespace {

struct Chd {
    std::vector<unsigned char> bytes;
    ChdHeader header;
    std::vector<ChdMapEntry> map;
};

// The CHD at path, its header and map read by the reader's own parts: they
// only find the bytes to spoil.
Chd load(const std::string& path)
{
    Chd chd;
    chd.bytes = read_file(path);
    std::string why;
    EXPECT_TRUE(parse_chd_header(chd.bytes.data(), static_cast<int64_t>(chd.bytes.size()), &chd.header, &why)) << why;
    const int fd = open(path.c_str(), O_RDONLY);
    EXPECT_TRUE(read_chd_map(fd, static_cast<int64_t>(chd.bytes.size()), chd.header, &chd.map, &why)) << why;
    close(fd);
    return chd;
}

struct DamageCase {
    const char* name;
    std::vector<std::string> chdman;
    // Spoils the CHD of a disc whose movie begins at `block`; returns the
    // text stderr must hold.
    std::function<std::string(Chd*, int32_t block)> spoil;
    const char* last_line;
    bool chdman_sees_it = true;  // chdman verify fails too (it checks nothing in an uncompressed CHD)
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

// On the disc below, track 1 is 300 frames (a multiple of 4) and the data
// track's pregap is stored, so sector numbers are CHD frame numbers.
std::string flip_inside_hunk(Chd* chd, int32_t block)
{
    const uint32_t sector = static_cast<uint32_t>(block) + 3;
    const uint32_t hunk = sector / (chd->header.hunk_bytes / CHD_FRAME_SIZE);
    const ChdMapEntry& e = chd->map[hunk];
    EXPECT_LE(e.type, CHD_HUNK_RAW) << "hunk " << hunk << " is not stored";
    chd->bytes[e.offset + e.length / 2] ^= 0x40;
    return "cannot read sector " +
           std::to_string(hunk * (chd->header.hunk_bytes / CHD_FRAME_SIZE) > static_cast<uint32_t>(block)
                              ? hunk * (chd->header.hunk_bytes / CHD_FRAME_SIZE)
                              : static_cast<uint32_t>(block)) +
           " of 'disc.chd': its hunk " + std::to_string(hunk) + " ";
}

const DamageCase CASES[] = {
    {"flipped_byte_in_an_lzma_hunk", {"-c", "cdlz"}, flip_inside_hunk, "Read error."},
    {"flipped_byte_in_a_deflate_hunk", {"-c", "cdzl"}, flip_inside_hunk, "Read error."},
    {"flipped_byte_in_a_flac_or_raw_hunk", {"-c", "cdfl"}, flip_inside_hunk, "Read error."},
    {"uncompressed_cut_short",
     {"-c", "none"},
     [](Chd* chd, int32_t block) {
         // The map comes first, the hunks after it: the movie's lie past the new end.
         chd->bytes.resize(chd->bytes.size() * 3 / 5);
         return "cannot read sector " + std::to_string(block) + " of 'disc.chd': its hunk " +
                std::to_string(block / 8) + " lies past the end of the file";
     },
     "Read error.",
     false},
    {"cut_short",
     {},
     [](Chd* chd, int32_t) {
         chd->bytes.resize(chd->bytes.size() * 3 / 5);
         return std::string("cannot open 'disc.chd': its hunk map lies outside the file");
     },
     "MSCDEX is not installed."},
    {"map_cut_short",
     {},
     [](Chd* chd, int32_t) {
         chd->bytes.resize(chd->bytes.size() - 5);
         return std::string("cannot open 'disc.chd': its hunk map runs past the end of the file");
     },
     "MSCDEX is not installed."},
    {"damaged_map",
     {},
     [](Chd* chd, int32_t) {
         chd->bytes[chd->bytes.size() - 3] ^= 0x10;
         return std::string("cannot open 'disc.chd': its hunk map fails its CRC check");
     },
     "MSCDEX is not installed."},
    {"unknown_codec",
     {},
     [](Chd* chd, int32_t) {
         chd->bytes[16 + 4 + 2] = 'x';  // slot 1: "cdxl"
         return std::string("cannot open 'disc.chd': its codec 'cdxl' is not one this reader knows");
     },
     "MSCDEX is not installed."},
    {"unknown_version",
     {},
     [](Chd* chd, int32_t) {
         chd->bytes[15] = 6;
         return std::string("cannot open 'disc.chd': it is CHD version 6; only version 5 is read");
     },
     "MSCDEX is not installed."},
};

class ChdDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ChdDamage, FailsWithTheReason)
{
    const DamageCase& c = GetParam();
    TempFolder folder;
    std::vector<MakerLine> movies = run_maker(folder, "disc", {"--tail-audio=100", "--movie=frames=40"}).movies;
    ASSERT_EQ(movies.size(), 1u);
    make_chd(folder, "disc.cue", "disc.chd", c.chdman);
    Chd chd = load(folder / "disc.chd");
    const std::string reason = c.spoil(&chd, movies[0].block);
    write_file(folder / "disc.chd", chd.bytes);

    // chdman, too, finds the file bad (0.251 may also loop on a damaged FLAC
    // hunk, hence the time limit).
    ProcessResult verify = run_process({"timeout", "10", "chdman", "verify", "-i", "disc.chd"}, folder.path());
    if (c.chdman_sees_it) {
        EXPECT_NE(verify.status, 0) << verify.out << verify.err;
    }

    ProcessResult run = run_tammix(folder.path(), {"--cdrom=disc.chd", "OUT.MIX", std::to_string(movies[0].block),
                                                   std::to_string(movies[0].frames)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.find("Completed."), std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1), std::string(c.last_line) + "\n") << run.out;
    EXPECT_NE(run.err.find("tammix: " + reason), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line:\n" << run.err;
}

INSTANTIATE_TEST_SUITE_P(Files, ChdDamage, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Points the header's metadata offset at new entries appended to the
// file, one for each text, chained in order.
void rewrite_metadata(Chd* chd, const std::vector<std::string>& texts, uint64_t last_next = 0)
{
    uint64_t at = chd->bytes.size();
    for (int i = 0; i < 8; i++) {
        chd->bytes[48 + i] = static_cast<unsigned char>(at >> (56 - 8 * i));
    }
    for (size_t t = 0; t < texts.size(); t++) {
        const std::string payload = texts[t] + '\0';
        const uint64_t next = t + 1 < texts.size() ? at + 16 + payload.size() : last_next;
        std::string entry = "CHT2\x01";
        for (int i = 2; i >= 0; i--) {
            entry += static_cast<char>(payload.size() >> (8 * i));
        }
        for (int i = 7; i >= 0; i--) {
            entry += static_cast<char>(next >> (8 * i));
        }
        entry += payload;
        chd->bytes.insert(chd->bytes.end(), entry.begin(), entry.end());
        at += entry.size();
    }
}

// Track metadata whose numbers would wrap or point past the data: every
// command that opens the CHD refuses it with the reason.
TEST(ChdDamage, CraftedTrackMetadataIsRefused)
{
    const std::string track1_wraps =
        "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:-2147483648 PREGAP:1 PGTYPE:VMODE1_RAW PGSUB:NONE POSTGAP:0";
    const std::string track2_wraps =
        "TRACK:2 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:2147483647 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0";
    const std::string too_long =
        "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:500000 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0";
    const struct {
        const char* name;
        std::vector<std::string> texts;
        uint64_t last_next;
        std::string reason;
    } cases[] = {
        {"frames_that_add_up_to_zero",
         {track1_wraps, track2_wraps},
         0,
         "its track metadata '" + track1_wraps + "' gives FRAMES:-2147483648, not a number from 0 to 500000"},
        {"frames_past_the_data", {too_long}, 0, "its tracks need more frames than the "},
        {"chain_that_wraps", {too_long}, UINT64_MAX - 7, "its metadata runs past the end of the file"},
    };
    TempFolder folder;
    std::vector<MakerLine> movies = run_maker(folder, "disc", {"--movie=frames=20"}).movies;
    ASSERT_EQ(movies.size(), 1u);
    make_chd(folder, "disc.cue", "good.chd", {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chd chd = load(folder / "good.chd");
        rewrite_metadata(&chd, c.texts, c.last_next);
        write_file(folder / "disc.chd", chd.bytes);
        const std::vector<std::vector<std::string>> commands = {
            {"--cdrom=disc.chd", "--tracks"},
            {"--cdrom=disc.chd", "--scan"},
            {"--cdrom=disc.chd", "OUT.MIX", std::to_string(movies[0].block), std::to_string(movies[0].frames)}};
        for (const std::vector<std::string>& args : commands) {
            SCOPED_TRACE(args[1]);
            ProcessResult run = run_tammix(folder.path(), args);
            EXPECT_EQ(run.status, 1) << run.out << run.err;
            EXPECT_EQ(run.out.find("Completed."), std::string::npos) << run.out;
            EXPECT_EQ(run.err.find("tammix: cannot open 'disc.chd': " + c.reason), 0u) << run.err;
        }
    }
}

// A CHD that holds only what differs from its parent is refused: the
// parent is not read.
TEST(ChdDamage, ChildOfAParentIsRefused)
{
    TempFolder folder;
    std::vector<MakerLine> movies = run_maker(folder, "disc", {"--movie=frames=20"}).movies;
    ASSERT_EQ(movies.size(), 1u);
    make_chd(folder, "disc.cue", "parent.chd", {});
    make_chd(folder, "disc.cue", "child.chd", {"-op", "parent.chd"});
    ProcessResult run = run_tammix(folder.path(), {"--cdrom=child.chd", "OUT.MIX", std::to_string(movies[0].block),
                                                   std::to_string(movies[0].frames)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "MSCDEX is not installed.\n");
    EXPECT_NE(run.err.find("cannot open 'child.chd': it is a child CHD"), std::string::npos) << run.err;
}

}  // namespace
