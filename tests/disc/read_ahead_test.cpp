// SPDX-License-Identifier: GPL-3.0-or-later
// The image sources read sectors ahead of the one asked for, a window at a
// time. Whatever the window holds, each sector reads as if on its own.
#include <errno.h>
#include <string.h>
#include <sys/uio.h>

#include <gtest/gtest.h>

#include "cdrom_calls.h"
#include "disc/sector_read.h"
#include "disc_builder.h"

namespace {

// More sectors than one window holds, so that reads cross windows.
constexpr int SECTORS = 200;

// Bytes [bad_begin, bad_end) of the image cannot be read: any read that
// touches them fails as a worn disc would.
int64_t bad_begin;
int64_t bad_end;
int preadv_calls;

ssize_t preadv_with_bad_area(int fd, const struct iovec* iov, int count, off_t offset)
{
    ++preadv_calls;
    int64_t length = 0;
    for (int i = 0; i < count; ++i) {
        length += static_cast<int64_t>(iov[i].iov_len);
    }
    if (offset < bad_end && offset + length > bad_begin) {
        errno = EIO;
        return -1;
    }
    return preadv(fd, iov, count, offset);
}

// Sets the system call back however the test ends.
struct PreadvHook {
    PreadvHook(int64_t begin, int64_t end)
    {
        bad_begin = begin;
        bad_end = end;
        preadv_calls = 0;
        sector_preadv = preadv_with_bad_area;
    }
    ~PreadvHook() { sector_preadv = preadv; }
};

struct ImageCase {
    const char* mode;  // a CUE track mode, or nullptr for a plain ISO image
    int64_t sector_size;
};

// Byte 100 of a stored sector lies in its user data in every format.
constexpr int64_t INSIDE_USER_DATA = 100;

std::string make_image(const TempFolder& dir, const ImageCase& c)
{
    if (c.mode == nullptr) {
        write_text(dir / "disc.iso", user_bytes(0, SECTORS));
        return (dir / "disc.iso");
    }
    return write_disc(dir, "disc", {{c.mode, 0, SECTORS}}, ONE_BIN).cue;
}

const ImageCase IMAGE_CASES[] = {{"MODE1/2352", 2352}, {"MODE2/2352", 2352}, {"MODE1/2048", 2048}, {nullptr, 2048}};

TEST(ReadAhead, AnUnreadableSectorFailsAloneAndItsNeighboursRead)
{
    // The bad sector sits inside a window, which therefore cannot be read
    // whole: the sectors before and after it must still read.
    const int32_t bad = 100;
    for (const ImageCase& c : IMAGE_CASES) {
        SCOPED_TRACE(c.mode != nullptr ? c.mode : "ISO");
        TempFolder dir;
        ASSERT_EQ(open_source(make_image(dir, c).c_str()).status, 3);
        const int64_t byte = bad * c.sector_size + INSIDE_USER_DATA;
        PreadvHook hook(byte, byte + 1);
        for (int32_t lsn = 0; lsn < SECTORS; ++lsn) {
            CallResult r = read_sector(lsn);
            if (lsn == bad) {
                EXPECT_EQ(r.status, -1);
                EXPECT_NE(r.errors.find("Input/output error"), std::string::npos) << r.errors;
            } else {
                ASSERT_EQ(r.status, 0) << "sector " << lsn << ": " << r.errors;
                EXPECT_EQ(sector_bytes(), user_data(lsn)) << "sector " << lsn;
            }
        }
    }
}

TEST(ReadAhead, ConsecutiveSectorsCostAFewReadsNotOneEach)
{
    for (const ImageCase& c : IMAGE_CASES) {
        SCOPED_TRACE(c.mode != nullptr ? c.mode : "ISO");
        TempFolder dir;
        ASSERT_EQ(open_source(make_image(dir, c).c_str()).status, 3);
        PreadvHook hook(-1, -1);
        for (int32_t lsn = 0; lsn < SECTORS; ++lsn) {
            ASSERT_EQ(read_sector(lsn).status, 0) << "sector " << lsn;
            EXPECT_EQ(sector_bytes(), user_data(lsn)) << "sector " << lsn;
        }
        EXPECT_LE(preadv_calls, SECTORS / 16);
    }
}

TEST(ReadAhead, ANewSourceNeverAnswersFromTheOldOnesWindow)
{
    // The same folder, names and sector numbers, other bytes: the file
    // descriptor number is likely the same too.
    TempFolder dir;
    write_text(dir / "disc.iso", std::string(2048 * 8, 'a'));
    ASSERT_EQ(open_source((dir / "disc.iso").c_str()).status, 3);
    ASSERT_EQ(read_sector(2).status, 0);
    EXPECT_EQ(sector_bytes(), std::vector<uint8_t>(2048, 'a'));

    write_text(dir / "disc.iso", std::string(2048 * 8, 'b'));
    ASSERT_EQ(open_source((dir / "disc.iso").c_str()).status, 3);
    ASSERT_EQ(read_sector(3).status, 0);
    EXPECT_EQ(sector_bytes(), std::vector<uint8_t>(2048, 'b'));
}

}  // namespace
