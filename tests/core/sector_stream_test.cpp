// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/cdrom/sector_stream.h"
#include "fake_platform.h"

namespace {

// A disc whose byte k (from sector 100 on) is k * 7 + k / 2048 (mod 256).
void lay_pattern(int sectors)
{
    fake_reset();
    std::vector<uint8_t> data(static_cast<size_t>(sectors) * 2048);
    for (size_t k = 0; k < data.size(); ++k) {
        data[k] = static_cast<uint8_t>(k * 7 + k / 2048);
    }
    fake_disc_lay(100, data);
}

uint8_t pattern(size_t k)
{
    return static_cast<uint8_t>(k * 7 + k / 2048);
}

TEST(SectorStream, OpenReadsOneSector)
{
    lay_pattern(3);
    SectorStream s;
    stream_open(&s, &fake_cd_service, 100);
    EXPECT_EQ(stream_peek(&s), pattern(0));
    EXPECT_EQ(fake.disc.reads, std::vector<int32_t>({100}));
}

TEST(SectorStream, CopiesInSectorPiecesAndReadsLazily)
{
    struct Case {
        uint32_t skip_first;
        uint32_t copy;
        std::vector<size_t> pieces;
        std::vector<int32_t> reads;  // after the copy
    } cases[] = {
        {0, 0, {}, {100}},
        {100, 5000, {1948, 2048, 1004}, {100, 101, 102}},
        {0, 2048, {2048}, {100}},  // ends at the sector's end: nothing more read
        {2047, 1, {1}, {100}},
        {2047, 2, {1, 1}, {100, 101}},
        {0, 3 * 2048, {2048, 2048, 2048}, {100, 101, 102}},  // the last readable sector
    };
    for (const Case& c : cases) {
        lay_pattern(3);
        SectorStream s;
        stream_open(&s, &fake_cd_service, 100);
        stream_skip(&s, c.skip_first);
        SysFile* f = sys_file_create("OUT");
        stream_copy(&s, f, c.copy);
        sys_file_close(f);
        const FakeFile& out = fake.files["OUT"];
        EXPECT_EQ(out.write_sizes, c.pieces) << c.skip_first << "+" << c.copy;
        EXPECT_EQ(fake.disc.reads, c.reads) << c.skip_first << "+" << c.copy;
        for (size_t i = 0; i < out.bytes.size(); ++i) {
            ASSERT_EQ(out.bytes[i], pattern(c.skip_first + i)) << i;
        }
    }
}

TEST(SectorStream, SkipReadsWhatItPassesAndFetchesTheNextOnlyWhenWanted)
{
    lay_pattern(2);
    SectorStream s;
    stream_open(&s, &fake_cd_service, 100);
    stream_skip(&s, 2046);
    stream_skip(&s, 1);
    EXPECT_EQ(fake.disc.reads.size(), 1u);
    stream_skip(&s, 1);  // to the end of the sector: still nothing read
    EXPECT_EQ(fake.disc.reads.size(), 1u);
    EXPECT_EQ(stream_peek(&s), pattern(2048));
    EXPECT_EQ(fake.disc.reads, std::vector<int32_t>({100, 101}));
}

TEST(SectorStream, ReadErrorEndsTheRun)
{
    lay_pattern(1);
    SectorStream s;
    stream_open(&s, &fake_cd_service, 100);
    stream_skip(&s, 2048);
    try {
        stream_peek(&s);
        FAIL() << "no exit";
    } catch (const ExitCalled& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(fake.out, "Read error.\n");

    lay_pattern(1);
    EXPECT_THROW(stream_open(&s, &fake_cd_service, 99), ExitCalled);
    EXPECT_EQ(fake.out, "Read error.\n");
}

TEST(SectorStream, WriteErrorEndsTheRun)
{
    lay_pattern(2);
    SectorStream s;
    stream_open(&s, &fake_cd_service, 100);
    SysFile* f = sys_file_create("OUT");
    fake.fail_write_at = 1;
    EXPECT_THROW(stream_copy(&s, f, 3000), ExitCalled);
    EXPECT_EQ(fake.out, "Write error.\n");
}

}  // namespace
