// SPDX-License-Identifier: GPL-3.0-or-later
// The MSCDEX request code against the scripted service: the registers and
// request bytes it sends, and what it makes of the answers.
#include <gtest/gtest.h>

#include <vector>

#include "base/cd_service.h"
#include "base/work_buffer.h"
#include "core/cdrom/drive_check.h"
#include "dos/mscdex.h"
#include "scripted_mscdex.h"

namespace {

// The table's operations by name, as the run calls them.
int16_t cd_find_drive()
{
    return mscdex_service.find_drive(mscdex_service.context);
}
uint16_t cd_get_version()
{
    return mscdex_service.get_version(mscdex_service.context);
}
int cd_media_changed()
{
    return mscdex_service.media_changed(mscdex_service.context);
}
int cd_device_status()
{
    return mscdex_service.device_status(mscdex_service.context);
}
int cd_disk_info(DiscInfo* info)
{
    return mscdex_service.disk_info(mscdex_service.context, info);
}
// The read into the work buffer: 0, or -1 when it fails.
int cd_read_sector(int32_t sector)
{
    const uint8_t* data = mscdex_service.sector_data(mscdex_service.context, sector);
    EXPECT_TRUE(data == nullptr || data == work_buffer);
    return data != nullptr ? 0 : -1;
}

// What the last cd_disk_info call filled in.
DiscInfo disc_info;

TEST(RedBookToSector, Examples)
{
    EXPECT_EQ(red_book_to_sector(0x00000200), 0);       // 00:02:00
    EXPECT_EQ(red_book_to_sector(0x003C0000), 269850);  // 60:00:00
    EXPECT_EQ(red_book_to_sector(0x004A0C22), 333784);  // 74:12:34
    EXPECT_EQ(red_book_to_sector(0xFF4A0C22), 333784);  // the fourth byte is ignored
    EXPECT_EQ(red_book_to_sector(0x00000000), -150);
}

using Bytes = std::vector<uint8_t>;

// The published layouts, written out byte by byte. The transfer address
// (bytes 14 to 17) is checked apart, by where it points.
Bytes ioctl_header(uint8_t control_size)
{
    Bytes h(26, 0);
    h[0] = 26;  // length
    h[2] = 3;   // IOCTL INPUT
    h[18] = control_size;
    return h;
}

Bytes read_long_header(uint32_t sector)
{
    Bytes h(27, 0);
    h[0] = 27;   // length
    h[2] = 128;  // READ LONG; addressing mode 13 = 0 (HSG)
    h[18] = 1;   // one sector
    for (int i = 0; i < 4; ++i) {
        h[20 + i] = static_cast<uint8_t>(sector >> (8 * i));
    }
    return h;  // read mode 24 = 0 (cooked), interleave 25, 26 = 0
}

Bytes without_transfer_address(Bytes header)
{
    for (int i = 14; i < 18 && i < static_cast<int>(header.size()); ++i) {
        header[i] = 0;
    }
    return header;
}

class Mscdex : public ::testing::Test {
protected:
    void SetUp() override
    {
        mscdex_reset();
        cd_drive = 3;
    }

    // Checks that request i went to cd_drive as a device request with the
    // expected header, and returns it.
    const MscdexRequest& device_request(size_t i, const Bytes& expected)
    {
        EXPECT_LT(i, mscdex.requests.size());
        const MscdexRequest& r = mscdex.requests.at(i);
        EXPECT_EQ(r.regs.ax, 0x1510);
        EXPECT_EQ(r.regs.cx, 3);
        EXPECT_EQ(without_transfer_address(r.header), expected);
        return r;
    }
};

TEST_F(Mscdex, InstallationCheckAndVersion)
{
    struct Case {
        uint16_t letters, first;
        int16_t drive;
    } cases[] = {{0, 0, -1}, {0, 4, -1}, {1, 3, 3}, {2, 0, 0}, {1, 25, 25}};
    for (const Case& c : cases) {
        mscdex_reset();
        mscdex.drive_letters = c.letters;
        mscdex.first_drive = c.first;
        EXPECT_EQ(cd_find_drive(), c.drive) << c.letters << " " << c.first;
        ASSERT_EQ(mscdex.requests.size(), 1u);
        EXPECT_EQ(mscdex.requests[0].regs.ax, 0x1500);
        EXPECT_EQ(mscdex.requests[0].regs.bx, 0);
    }

    mscdex_reset();
    mscdex.version = 0x020A;
    EXPECT_EQ(cd_get_version(), 0x020A);
    mscdex.knows_version = false;
    EXPECT_EQ(cd_get_version(), 0);  // BX stays at the 0 it was set to
    ASSERT_EQ(mscdex.requests.size(), 2u);
    for (const MscdexRequest& r : mscdex.requests) {
        EXPECT_EQ(r.regs.ax, 0x150C);
        EXPECT_EQ(r.regs.bx, 0);
    }
}

TEST_F(Mscdex, IoctlInputRequestsAndControlBlocks)
{
    EXPECT_EQ(cd_media_changed(), 0);
    EXPECT_EQ(cd_device_status(), 0);
    EXPECT_EQ(cd_disk_info(&disc_info), 0);
    ASSERT_EQ(mscdex.requests.size(), 3u);
    struct Expected {
        uint8_t size;
        Bytes control;
    } expected[] = {
        {2, {9, 0}},                  // media changed, media byte 0
        {5, {6, 0, 0, 0, 0}},         // device status, parameters 0
        {7, {10, 0, 0, 0, 0, 0, 0}},  // audio disk info, tracks and lead-out 0
    };
    for (size_t i = 0; i < 3; ++i) {
        const MscdexRequest& r = device_request(i, ioctl_header(expected[i].size));
        EXPECT_EQ(r.control, expected[i].control) << i;
        EXPECT_NE(r.transfer, nullptr);
        EXPECT_NE(r.transfer, r.header_at);
    }
}

TEST_F(Mscdex, ReadLongRequestIntoTheWorkBuffer)
{
    for (int32_t sector : {0, 0x12345, 2147483647, -1}) {
        mscdex_reset();
        EXPECT_EQ(cd_read_sector(sector), 0);
        const MscdexRequest& r = device_request(0, read_long_header(static_cast<uint32_t>(sector)));
        EXPECT_EQ(r.transfer, work_buffer);
        EXPECT_EQ(work_buffer[0], scripted_sector_byte(sector, 0));
        EXPECT_EQ(work_buffer[SECTOR_SIZE - 1], scripted_sector_byte(sector, SECTOR_SIZE - 1));
    }
}

TEST_F(Mscdex, OnlyBit15OfTheStatusCounts)
{
    struct Case {
        uint16_t status;
        int result;
    } cases[] = {{0x0100, 0},  {0x0000, 0},  {0x7FFF, 0},  {0x0300, 0},
                 {0x8000, -1}, {0x8002, -1}, {0x810F, -1}, {0xFFFF, -1}};
    for (const Case& c : cases) {
        mscdex_reset();
        mscdex.read_status = c.status;
        mscdex.media_changed_status = {c.status};
        mscdex.device_status_status = c.status;
        mscdex.device_parameters = 0x0010;
        mscdex.disk_info_status = c.status;
        EXPECT_EQ(cd_read_sector(100), c.result) << std::hex << c.status;
        EXPECT_EQ(cd_media_changed(), c.result) << std::hex << c.status;
        EXPECT_EQ(cd_device_status(), c.result) << std::hex << c.status;
        EXPECT_EQ(cd_disk_info(&disc_info), c.result) << std::hex << c.status;
    }
}

// An answer scribbles over the status word, the reserved bytes and the
// control block; the next request of the same kind starts from zero again.
TEST_F(Mscdex, EveryRequestIsBuiltAfresh)
{
    mscdex.read_status = 0x8002;
    mscdex.device_parameters = 0xFFFFFFFF;
    mscdex.lowest_track = 0xFF;
    mscdex.leadout = 0xFFFFFFFF;
    for (int round = 0; round < 2; ++round) {
        cd_read_sector(7);
        cd_device_status();
        cd_disk_info(&disc_info);
    }
    ASSERT_EQ(mscdex.requests.size(), 6u);
    for (size_t round = 0; round < 2; ++round) {
        device_request(3 * round, read_long_header(7));
        EXPECT_EQ(device_request(3 * round + 1, ioctl_header(5)).control, Bytes({6, 0, 0, 0, 0}));
        EXPECT_EQ(device_request(3 * round + 2, ioctl_header(7)).control, Bytes({10, 0, 0, 0, 0, 0, 0}));
    }
}

TEST_F(Mscdex, DiskInfoReadsSignedTrackBytes)
{
    mscdex.lowest_track = 0x80;
    mscdex.highest_track = 0xFF;
    mscdex.leadout = 0x00003C0000;  // 60:00:00
    ASSERT_EQ(cd_disk_info(&disc_info), 0);
    EXPECT_EQ(disc_info.first_track, -128);
    EXPECT_EQ(disc_info.last_track, -1);
    EXPECT_EQ(disc_info.leadout_sector, 269850);

    mscdex.disk_info_status = 0x8002;
    mscdex.lowest_track = 5;
    EXPECT_EQ(cd_disk_info(&disc_info), -1);
    EXPECT_EQ(disc_info.first_track, -128);  // left as it was
    EXPECT_EQ(disc_info.leadout_sector, 269850);
}

// The drive checks over the request code: each failed check ends the run
// with its line, and no request follows it.
TEST_F(Mscdex, DriveChecks)
{
    struct Case {
        const char* name;
        void (*setup)();
        const char* out;
        size_t requests;
    } cases[] = {
        {"no drive letters", [] { mscdex.drive_letters = 0; }, "MSCDEX is not installed.\n", 1},
        {"version 2.00", [] { mscdex.version = 0x0200; }, "Reuire MSCDEX Ver2.1 or later.\n", 2},
        {"no version answer", [] { mscdex.knows_version = false; }, "Reuire MSCDEX Ver2.1 or later.\n", 2},
        {"media changed fails twice",
         [] {
             mscdex.media_changed_status = {0x8002, 0x8002};
         },
         "Media not insert.\n", 4},
        {"door open", [] { mscdex.device_parameters = 0x0011; }, "Drive not ready.\n", 4},
        {"data only", [] { mscdex.device_parameters = 0x0000; }, "Drive not ready.\n", 4},
        {"device status fails", [] { mscdex.device_status_status = 0x8002; }, "Drive not ready.\n", 4},
        {"disk info fails", [] { mscdex.disk_info_status = 0x800C; }, "Not play compact disc.\n", 5},
        {"version 2.10, parameters 10h, media changed fails once",
         [] {
             mscdex.version = 0x020A;
             mscdex.device_parameters = 0x0010;
             mscdex.media_changed_status = {0x8002};
         },
         "start=1 end=3 total=333784\n", 6},
        {"version 7FFFh, parameters 810h",
         [] {
             mscdex.version = 0x7FFF;
             mscdex.device_parameters = 0x0810;
         },
         "start=1 end=3 total=333784\n", 5},
    };
    for (const Case& c : cases) {
        mscdex_reset();
        mscdex.lowest_track = 1;
        mscdex.highest_track = 3;
        mscdex.leadout = 0x004A0C22;  // 74:12:34
        c.setup();
        bool passed = true;
        try {
            cd_check_drive(&mscdex_service);
        } catch (const ExitCalled& e) {
            passed = false;
            EXPECT_EQ(e.status, 1) << c.name;
        }
        EXPECT_EQ(console, c.out) << c.name;
        EXPECT_EQ(passed, c.out[0] == 's') << c.name;
        EXPECT_EQ(mscdex.requests.size(), c.requests) << c.name;
    }
}

}  // namespace
