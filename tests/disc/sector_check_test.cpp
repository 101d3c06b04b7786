// SPDX-License-Identifier: GPL-3.0-or-later
// The EDC, the P/Q parity and the drive's way of mending a sector, held
// against sectors built the plain way from ECMA-130's rules; and the image
// reader taking the mended sector, or none, in each raw format.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <random>

#include "cdrom_calls.h"
#include "disc/sector_check.h"
#include "disc/sector_ecc.h"
#include "disc/sector_edc.h"
#include "disc/sector_read.h"
#include "disc_builder.h"
#include "ecma130_sector.h"

namespace {

std::vector<uint8_t> noise(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}

TEST(SectorEdc, EveryWayGivesTheBitwiseCrc)
{
    const std::vector<uint8_t> bytes = noise(3000, 1);
    std::vector<size_t> lengths = {2056, 2064, 2332, 2348};
    for (size_t n = 0; n <= 600; n++) {
        lengths.push_back(n);
    }
    int ways = 0;
    for (EdcWay way : {EDC_BY_TABLE, EDC_CARRYLESS, EDC_CARRYLESS_WIDE}) {
        if (!edc_way_available(way)) {
            continue;
        }
        ways++;
        for (size_t n : lengths) {
            for (size_t from : {0, 1, 7}) {  // aligned or not
                ASSERT_EQ(sector_edc_with(way, &bytes[from], n), plain_edc(&bytes[from], n))
                    << "way " << way << ", " << n << " bytes from " << from;
            }
        }
    }
    EXPECT_GE(ways, 1);
    EXPECT_EQ(sector_edc(bytes.data(), 2064), plain_edc(bytes.data(), 2064));
    // The CRC of nothing but zeros is zero: it starts from 0 and is not inverted.
    const uint8_t zeros[2064] = {};
    EXPECT_EQ(sector_edc(zeros, sizeof zeros), 0u);
}

// The reader's parity and sealing make the sectors the plain encoder makes,
// every way this processor has.
TEST(SectorEcc, SealedSectorsAreThePlainOnes)
{
    int made_ways[2] = {};
    for (int round = 0; round < 10; round++) {
        const std::vector<uint8_t> user = noise(2324, 100 + round);
        for (int mode = 1; mode <= 2; mode++) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", round " + std::to_string(round));
            const std::vector<uint8_t> plain = plain_sector(mode, 1000 + round, user.data());
            std::vector<uint8_t> sealed = plain;
            memset(&sealed[mode == 1 ? 2064 : 2072], 0xA5, 4);  // the EDC
            memset(&sealed[2076], 0, 2352 - 2076);              // P and Q
            std::vector<uint8_t> parity_only = sealed;
            seal_raw_sector(sealed.data());
            EXPECT_TRUE(sealed == plain);
            memcpy(&parity_only[mode == 1 ? 2064 : 2072], &plain[mode == 1 ? 2064 : 2072], 4);
            memset(&parity_only[2076], 0x5C, 2352 - 2076);  // what was there before plays no part
            for (ParityWay way : {PARITY_PORTABLE, PARITY_WIDE}) {
                if (!parity_way_available(way)) {
                    continue;
                }
                std::vector<uint8_t> made = parity_only;
                made_ways[way]++;
                make_sector_parity_with(way, made.data(), mode);
                EXPECT_TRUE(made == plain) << "way " << way;
            }
        }
        const std::vector<uint8_t> form2 = plain_form2_sector(77, user.data());
        std::vector<uint8_t> sealed = form2;
        memset(&sealed[2348], 0, 4);
        seal_raw_sector(sealed.data());
        EXPECT_TRUE(sealed == form2);
    }
    EXPECT_GT(made_ways[PARITY_PORTABLE], 0);
}

// A plain sector's bytes changed at `at` by `flip`, then mended.
struct Flip {
    int at;
    uint8_t flip;
};

struct MendCase {
    const char* name;
    int mode;
    std::vector<Flip> flips;
    int mended;  // bytes mended, or -1: the sector cannot be mended
};

void PrintTo(const MendCase& c, std::ostream* os)
{
    *os << c.name;
}

// Byte (row, column) of the 24 rows of 86 (rows 24 and 25 are P) from
// byte 12 on. Q diagonal q holds (q/2 + j mod 26, 2j + q%2) for j = 0..42,
// so (2, 4), (15, 4), (2, 30) and (15, 30) leave two errors in each of
// columns 4 and 30 and of diagonals 0 and 26: neither P nor Q mends one.
int cell(int row, int column)
{
    return 12 + 86 * row + column;
}

const std::vector<Flip> RECTANGLE = {
    {cell(2, 4), 0x11}, {cell(15, 4), 0x22}, {cell(2, 30), 0x33}, {cell(15, 30), 0x44}};

std::vector<Flip> every_p_byte()
{
    std::vector<Flip> flips;
    for (int at = 2076; at < 2248; at++) {
        flips.push_back({at, 0x5A});
    }
    flips.push_back({100, 1});
    return flips;
}

const MendCase MEND_CASES[] = {
    {"mode1_user_data", 1, {{600, 0x01}}, 1},
    {"mode1_address", 1, {{13, 0x40}}, 1},
    {"mode1_mode_byte", 1, {{15, 0x02}}, 1},
    {"mode1_edc", 1, {{2066, 0xFF}}, 1},
    {"mode1_reserved", 1, {{2070, 0x08}}, 1},
    {"mode1_p", 1, {{2076 + 40, 0x80}}, 1},
    {"mode1_q", 1, {{2248 + 51, 0x10}}, 1},
    {"mode1_one_in_many_columns", 1, {{cell(0, 0), 1}, {cell(5, 17), 2}, {cell(9, 60), 3}, {cell(23, 85), 4}}, 4},
    {"mode1_two_in_a_column", 1, {{cell(3, 40), 0x01}, {cell(9, 40), 0x02}}, 2},
    {"mode1_whole_row", 1, {}, 86},  // filled in below
    {"mode1_rectangle", 1, RECTANGLE, -1},
    {"mode1_no_p_and_a_wrong_byte", 1, every_p_byte(), -1},
    {"mode2_user_data", 2, {{24 + 1500, 0x20}}, 1},
    {"mode2_submode_says_form2", 2, {{18, 0x28}}, 1},
    {"mode2_edc", 2, {{2072, 0x01}}, 1},
    {"mode2_two_in_a_column", 2, {{cell(3, 40), 0x01}, {cell(9, 40), 0x02}}, 2},
    {"mode2_rectangle", 2, RECTANGLE, -1},
};

class SectorMend : public ::testing::TestWithParam<MendCase> {};

TEST_P(SectorMend, MendsOrGivesUp)
{
    MendCase c = GetParam();
    if (c.flips.empty()) {
        for (int column = 0; column < 86; column++) {
            c.flips.push_back({cell(11, column), 0xC3});  // a whole row: one error in every column
        }
    }
    const std::vector<uint8_t> user = noise(2048, 7);
    const std::vector<uint8_t> good = plain_sector(c.mode, 4321, user.data());
    std::vector<uint8_t> bad = good;
    for (const Flip& f : c.flips) {
        bad[f.at] ^= f.flip;
    }
    const EdcSpan span = edc_span(c.mode);
    const bool edc_caught = !edc_matches(&bad[span.from], span.length);
    std::vector<uint8_t> sector = bad;
    const int mended = mend_raw_sector(sector.data(), c.mode);
    EXPECT_EQ(mended, c.mended);
    if (c.mended >= 0) {
        EXPECT_TRUE(sector == good) << "the mended sector is not the one built";
    } else {
        EXPECT_TRUE(sector == bad) << "a sector that cannot be mended is left as it was";
        EXPECT_TRUE(edc_caught) << "the EDC must catch what the parity cannot mend";
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, SectorMend, ::testing::ValuesIn(MEND_CASES),
                         [](const ::testing::TestParamInfo<MendCase>& info) { return std::string(info.param.name); });

TEST(SectorMend, AWholeSectorNeedsNoMending)
{
    for (int mode = 1; mode <= 2; mode++) {
        std::vector<uint8_t> sector = plain_sector(mode, 0, noise(2048, 9).data());
        const EdcSpan span = edc_span(mode);
        EXPECT_TRUE(edc_matches(&sector[span.from], span.length));
        EXPECT_EQ(mend_raw_sector(sector.data(), mode), 0);
    }
}

// The image reader: one data track of each raw format, a byte of one
// sector's user data flipped, or four bytes no parity mends.
struct ReaderCase {
    const char* mode;
    int user_data;  // where the user data starts in the stored sector
    int size;
};

const ReaderCase READER_CASES[] = {{"MODE1/2352", 16, 2352}, {"MODE2/2352", 24, 2352}, {"MODE2/2336", 8, 2336}};

void spoil(const SectorPlace& place, const std::vector<Flip>& flips)
{
    FILE* bin = fopen(place.file.c_str(), "r+b");
    ASSERT_NE(bin, nullptr);
    for (const Flip& f : flips) {
        ASSERT_EQ(fseek(bin, static_cast<long>(place.offset + f.at), SEEK_SET), 0);
        const int byte = fgetc(bin);
        ASSERT_EQ(fseek(bin, static_cast<long>(place.offset + f.at), SEEK_SET), 0);
        ASSERT_EQ(fputc(byte ^ f.flip, bin), byte ^ f.flip);
    }
    ASSERT_EQ(fclose(bin), 0);
}

TEST(SectorRead, EachRawFormatIsMendedOrNotTaken)
{
    for (const ReaderCase& c : READER_CASES) {
        SCOPED_TRACE(c.mode);
        TempFolder dir;
        Disc disc = write_disc(dir, "disc", {{c.mode, 0, 10}}, ONE_BIN);
        const int shift = 2352 - c.size;  // a 2336-byte sector is a raw one from byte 16
        spoil(disc.sectors[3], {{c.user_data + 700, 0x04}});
        std::vector<Flip> rectangle;
        for (const Flip& f : RECTANGLE) {
            rectangle.push_back({f.at - shift, f.flip});
        }
        spoil(disc.sectors[6], rectangle);

        ASSERT_EQ(open_source(disc.cue.c_str()).status, 3);
        for (int32_t lsn = 0; lsn < 10; lsn++) {
            SCOPED_TRACE("sector " + std::to_string(lsn));
            CallResult r = read_sector(lsn);
            if (lsn == 6) {
                EXPECT_EQ(r.status, -1);
                EXPECT_EQ(r.errors, "tammix: cannot read sector 6 of '" + disc.cue +
                                        "': its EDC does not match its bytes, and its P/Q parity cannot mend it\n");
                continue;
            }
            EXPECT_EQ(r.status, 0) << r.errors;
            EXPECT_TRUE(sector_bytes() == user_data(lsn));
            EXPECT_EQ(r.errors, lsn != 3 ? ""
                                         : "tammix: sector 3 of '" + disc.cue +
                                               "' corrected: its EDC did not match its bytes, and its P/Q "
                                               "parity mended 1 byte\n");
        }
    }
}

// Sectors whose EDC and parity were never written: taken as stored and
// counted, while a sector with any byte of those fields set is checked; a
// sector all zeros after its header is taken as 2048 zeros (Mode 2: the
// EDC and parity of zeros are zeros, so it is sealed). The header's
// address holds for them all.
TEST(SectorRead, UnsealedSectorsAreTakenAsStored)
{
    struct Case {
        const char* name;
        const SectorFormat* format;
        bool zeros;  // all zeros after the header, else noise as user data
        int set;     // a byte of the EDC or parity set (-1: none)
        bool taken;
        bool unsealed;
    };
    const Case cases[] = {
        {"mode1", &SECTOR_MODE1_2352, false, -1, true, true},
        {"mode2", &SECTOR_MODE2_2352, false, -1, true, true},
        {"mode1_zeros", &SECTOR_MODE1_2352, true, -1, true, true},
        {"mode2_zeros", &SECTOR_MODE2_2352, true, -1, true, false},
        {"mode1_edc_byte", &SECTOR_MODE1_2352, false, 2066, false, false},
        {"mode2_q_byte", &SECTOR_MODE2_2352, false, 2351, false, false},
    };
    const int32_t lsn = 1234;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int mode = c.format->mode;
        std::vector<uint8_t> data = c.zeros ? std::vector<uint8_t>(2048) : noise(2048, 7);
        std::vector<uint8_t> sector = plain_sector(mode, lsn, data.data());
        memset(&sector[mode == 1 ? 2064 : 2072], 0, 4);
        memset(&sector[2076], 0, 2352 - 2076);
        if (c.zeros) {
            memset(&sector[16], 0, 2352 - 16);
        }
        if (c.set >= 0) {
            sector[static_cast<size_t>(c.set)] = 0x5A;
        }
        uint8_t out[2048];
        SectorTaken taken;
        std::string why;
        EXPECT_EQ(take_user_data(sector.data(), *c.format, lsn + 150, out, &taken, &why), c.taken) << why;
        if (c.taken) {
            EXPECT_TRUE(std::vector<uint8_t>(out, out + 2048) == data);
            EXPECT_EQ(taken.unsealed, c.unsealed);
            EXPECT_EQ(taken.mended, 0);
            EXPECT_FALSE(take_user_data(sector.data(), *c.format, lsn + 151, out, &taken, &why));
            EXPECT_EQ(why, "its header gives the address 00:18:34, not 00:18:35: it is not the sector asked for");
        }
    }
}

}  // namespace
