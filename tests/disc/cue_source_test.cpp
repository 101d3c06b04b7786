// SPDX-License-Identifier: GPL-3.0-or-later
// CUE/BIN discs: where each sector number lands, whatever the BIN layout.
#include <errno.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "base/cd_service.h"
#include "cdrom_calls.h"
#include "disc/sector_read.h"
#include "disc_builder.h"
#include "ecma130_sector.h"
#include "tammix/cdrom_service.h"

namespace {

// What the last cd_disk_info call filled in.
DiscInfo disc_info;

// What a read of every sector from just before 0 to just past the lead-out
// gives: status, and the bytes of those that succeed.
struct SectorReading {
    int32_t lsn;
    int status;
    std::vector<uint8_t> bytes;
};

std::vector<SectorReading> read_all(int32_t leadout)
{
    std::vector<SectorReading> readings;
    for (int32_t lsn = -2; lsn < leadout + 2; lsn++) {
        CallResult r = read_sector(lsn);
        readings.push_back({lsn, r.status, r.status == 0 ? sector_bytes() : std::vector<uint8_t>()});
        // The read that hands the bytes out where they stand gives the same.
        testing::internal::CaptureStderr();
        const uint8_t* data = cd_sector_data(lsn);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(data != nullptr, r.status == 0) << "sector " << lsn;
        if (data != nullptr && r.status == 0) {
            EXPECT_TRUE(std::equal(data, data + SECTOR_SIZE, readings.back().bytes.begin())) << "sector " << lsn;
        }
    }
    return readings;
}

// Every sector must read as the builder placed it: data tracks give their
// user data, audio tracks and sectors outside the disc fail.
void expect_model(const Disc& disc, const std::vector<SectorReading>& readings)
{
    for (const SectorReading& r : readings) {
        SCOPED_TRACE("sector " + std::to_string(r.lsn));
        if (r.lsn < 0 || r.lsn >= disc.leadout) {
            EXPECT_EQ(r.status, -1);
            continue;
        }
        const SectorPlace& place = disc.sectors[r.lsn];
        if (strcmp(place.mode, "AUDIO") == 0 || place.file.empty()) {
            EXPECT_EQ(r.status, -1);
        } else {
            ASSERT_EQ(r.status, 0);
            EXPECT_EQ(r.bytes, user_data(r.lsn));
        }
    }
}

// A PC-FX disc as dumps have it: audio track 1, the data track with its
// two-second pregap stored, a trailing audio track with its pregap stored.
const std::vector<TrackSpec> PCFX_TRACKS = {
    {"AUDIO", 0, 20},
    {"MODE1/2352", 150, 30},
    {"AUDIO", 150, 10},
};

TEST(CueSource, OneBinAndBinPerTrackGiveTheSameSectors)
{
    TempFolder one, split;
    Disc single = write_disc(one, "disc", PCFX_TRACKS, ONE_BIN);
    Disc per_track = write_disc(split, "disc", PCFX_TRACKS, BIN_PER_TRACK);
    ASSERT_EQ(single.leadout, 360);
    ASSERT_EQ(single.track_lsn, (std::vector<int32_t>{0, 170, 350}));

    std::vector<std::vector<SectorReading>> readings;
    for (const Disc* disc : {&single, &per_track}) {
        SCOPED_TRACE(disc->cue);
        ASSERT_EQ(open_source(disc->cue.c_str()).status, 3);
        ASSERT_EQ(cd_get_version(), 0x020A);
        ASSERT_EQ(cd_media_changed(), 0);
        ASSERT_EQ(cd_device_status(), 0);
        disc_info = {0, 0, 0};
        ASSERT_EQ(cd_disk_info(&disc_info), 0);
        EXPECT_EQ(disc_info.first_track, 1);
        EXPECT_EQ(disc_info.last_track, 3);
        EXPECT_EQ(disc_info.leadout_sector, 360);

        const std::vector<TrackRange> tracks = host_cdrom_data_tracks();
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0].first, 170);
        EXPECT_EQ(tracks[0].end, 200);

        readings.push_back(read_all(disc->leadout));
        expect_model(*disc, readings.back());
    }
    // The data track's stored pregap is part of the track: readable.
    EXPECT_EQ(readings[0][2 + 20].status, 0);
    for (size_t i = 0; i < readings[0].size(); i++) {
        EXPECT_EQ(readings[0][i].status, readings[1][i].status) << "sector " << readings[0][i].lsn;
        EXPECT_EQ(readings[0][i].bytes, readings[1][i].bytes) << "sector " << readings[0][i].lsn;
    }
}

TEST(CueSource, UserDataOfEachDataMode)
{
    for (const char* mode : {"MODE1/2048", "MODE1/2352", "MODE2/2352", "MODE2/2336"}) {
        SCOPED_TRACE(mode);
        TempFolder dir;
        Disc disc = write_disc(dir, "disc", {{"AUDIO", 0, 2}, {mode, 2, 3}}, ONE_BIN);
        ASSERT_EQ(open_source(disc.cue.c_str()).status, 3);
        expect_model(disc, read_all(disc.leadout));
    }
}

TEST(CueSource, Mode2Form2SectorIsNotData)
{
    TempFolder dir;
    Disc disc = write_disc(dir, "disc", {{"MODE2/2352", 0, 3}}, ONE_BIN);
    // Sector 1 becomes a Form 2 sector, whole: its subheader says Form 2
    // twice, and its EDC is a Form 2 sector's.
    const std::vector<uint8_t> form2 = plain_form2_sector(1, std::vector<uint8_t>(2324, 0x5A).data());
    FILE* bin = fopen(disc.sectors[1].file.c_str(), "r+b");
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(fseek(bin, static_cast<long>(disc.sectors[1].offset), SEEK_SET), 0);
    ASSERT_EQ(fwrite(form2.data(), 1, form2.size(), bin), form2.size());
    ASSERT_EQ(fclose(bin), 0);

    ASSERT_EQ(open_source(disc.cue.c_str()).status, 3);
    EXPECT_EQ(read_sector(0).status, 0);
    CallResult r = read_sector(1);
    EXPECT_EQ(r.status, -1);
    EXPECT_NE(r.errors.find("Form 2"), std::string::npos) << r.errors;
    EXPECT_EQ(read_sector(2).status, 0);
}

TEST(CueSource, SectorsThatAreNotDataFailWithTheReason)
{
    // Track 2 has a PREGAP line (5 sectors no file holds) and a stored
    // pregap of 3 besides; libcue alone would lose the PREGAP length.
    TempFolder dir;
    std::vector<TrackSpec> tracks = {{"AUDIO", 0, 10}, {"MODE1/2352", 3, 10, 5}};
    for (BinLayout layout : {ONE_BIN, BIN_PER_TRACK}) {
        Disc disc = write_disc(dir, layout == ONE_BIN ? "one" : "split", tracks, layout);
        ASSERT_EQ(disc.track_lsn[1], 18);
        ASSERT_EQ(disc.leadout, 28);
        ASSERT_EQ(open_source(disc.cue.c_str()).status, 3);
        ASSERT_EQ(cd_disk_info(&disc_info), 0);
        EXPECT_EQ(disc_info.leadout_sector, 28);
        const std::vector<TrackRange> tracks = host_cdrom_data_tracks();
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0].first, 18);
        EXPECT_EQ(tracks[0].end, 28);

        const struct {
            int32_t lsn;
            int status;
            const char* reason;
        } cases[] = {
            {0, -1, "which is AUDIO"},
            {9, -1, "which is AUDIO"},
            {10, -1, "no file holds"},
            {14, -1, "no file holds"},
            {15, 0, ""},  // stored pregap
            {18, 0, ""},  // INDEX 01
            {27, 0, ""},
            {28, -1, "past the lead-out (sector 28)"},
            {INT32_MAX, -1, "past the lead-out"},
            {-1, -1, "before sector 0"},
            {INT32_MIN, -1, "before sector 0"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(disc.cue) + " sector " + std::to_string(c.lsn));
            CallResult r = read_sector(c.lsn);
            EXPECT_EQ(r.status, c.status);
            if (c.status == 0) {
                EXPECT_EQ(sector_bytes(), user_data(c.lsn));
                EXPECT_EQ(r.errors, "");
            } else {
                EXPECT_NE(r.errors.find(c.reason), std::string::npos) << r.errors;
                EXPECT_EQ(r.errors.find("tammix: cannot read sector " + std::to_string(c.lsn)), 0u) << r.errors;
            }
        }
    }
}

TEST(CueSource, PostgapSectorsLieInNoFile)
{
    TempFolder dir;
    write_text(dir / "a.iso", user_bytes(0, 3));
    write_text(dir / "b.iso", user_bytes(5, 2));
    write_text(dir / "disc.cue", "FILE \"a.iso\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"
                                 "    POSTGAP 00:00:02\nFILE \"b.iso\" BINARY\n  TRACK 02 MODE1/2048\n"
                                 "    INDEX 01 00:00:00\n");
    ASSERT_EQ(open_source((dir / "disc.cue").c_str()).status, 3);
    ASSERT_EQ(cd_disk_info(&disc_info), 0);
    EXPECT_EQ(disc_info.leadout_sector, 7);
    for (int32_t lsn = 0; lsn < 7; lsn++) {
        SCOPED_TRACE("sector " + std::to_string(lsn));
        CallResult r = read_sector(lsn);
        if (lsn == 3 || lsn == 4) {
            EXPECT_EQ(r.status, -1);
            EXPECT_NE(r.errors.find("a gap of track 1 that no file holds"), std::string::npos) << r.errors;
        } else {
            ASSERT_EQ(r.status, 0);
            EXPECT_EQ(sector_bytes(), user_data(lsn));
        }
    }
}

TEST(CueSource, BinCutMidSectorFailsAtThatSectorOnly)
{
    const std::vector<TrackSpec> tracks = {{"AUDIO", 0, 5}, {"MODE1/2352", 0, 10}, {"MODE1/2352", 2, 5}};
    for (BinLayout layout : {ONE_BIN, BIN_PER_TRACK}) {
        TempFolder dir;
        Disc disc = write_disc(dir, "disc", tracks, layout);
        // Cut 1000 bytes off the BIN that ends with sector `cut`: the one
        // BIN ends with the disc's last sector, track 2's own with sector 14.
        const int32_t cut = layout == ONE_BIN ? disc.leadout - 1 : 14;
        ASSERT_EQ(truncate(disc.sectors[cut].file.c_str(), disc.sectors[cut].offset + 1352), 0) << strerror(errno);

        ASSERT_EQ(open_source(disc.cue.c_str()).status, 3);
        ASSERT_EQ(cd_disk_info(&disc_info), 0);
        EXPECT_EQ(disc_info.leadout_sector, disc.leadout);
        for (int32_t lsn = 5; lsn < disc.leadout; lsn++) {
            SCOPED_TRACE("sector " + std::to_string(lsn));
            CallResult r = read_sector(lsn);
            if (lsn == cut) {
                EXPECT_EQ(r.status, -1);
                EXPECT_NE(r.errors.find("ends inside it"), std::string::npos) << r.errors;
            } else {
                ASSERT_EQ(r.status, 0) << r.errors;
                EXPECT_EQ(sector_bytes(), user_data(lsn));
            }
        }
    }
}

TEST(CueSource, TrackNumbersComeFromTheSheet)
{
    TempFolder dir;
    Disc disc = write_disc(dir, "disc", {{"MODE1/2048", 0, 4}, {"AUDIO", 0, 3}}, BIN_PER_TRACK, 5);
    ASSERT_EQ(open_source(disc.cue.c_str()).status, 3);
    ASSERT_EQ(cd_disk_info(&disc_info), 0);
    EXPECT_EQ(disc_info.first_track, 5);
    EXPECT_EQ(disc_info.last_track, 6);
    EXPECT_EQ(disc_info.leadout_sector, 7);
}

TEST(CueSource, SheetGivenWithoutFolderFindsItsBinsInTheCurrentFolder)
{
    TempFolder dir;
    Disc disc = write_disc(dir, "disc", PCFX_TRACKS, BIN_PER_TRACK);
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    CallResult opened = open_source("disc.cue");
    ASSERT_EQ(chdir(here), 0);
    ASSERT_EQ(opened.status, 3) << opened.errors;
    ASSERT_EQ(read_sector(170).status, 0);
    EXPECT_EQ(sector_bytes(), user_data(170));
}

TEST(CueSource, SheetWithAByteOrderMarkIsRead)
{
    TempFolder dir;
    write_text(dir / "disc.iso", std::string(2048 * 2, 'x'));
    write_text(dir / "bom.cue", "\xEF\xBB\xBF"
                                "FILE \"disc.iso\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
    CallResult opened = open_source((dir / "bom.cue").c_str());
    EXPECT_EQ(opened.status, 3);
    EXPECT_EQ(opened.errors, "");
    ASSERT_EQ(cd_disk_info(&disc_info), 0);
    EXPECT_EQ(disc_info.leadout_sector, 2);
}

ssize_t failing_preadv(int, const struct iovec*, int, off_t)
{
    errno = EIO;
    return -1;
}

TEST(CueSource, IoErrorFailsTheReadWithTheSystemsReason)
{
    TempFolder dir;
    Disc disc = write_disc(dir, "disc", PCFX_TRACKS, ONE_BIN);
    ASSERT_EQ(open_source(disc.cue.c_str()).status, 3);
    sector_preadv = failing_preadv;
    CallResult r = read_sector(170);
    sector_preadv = preadv;
    EXPECT_EQ(r.status, -1);
    EXPECT_NE(r.errors.find("disc.bin': Input/output error"), std::string::npos) << r.errors;
    EXPECT_EQ(read_sector(170).status, 0);
}

TEST(CueSource, OperationsWithoutAnOpenSourceFail)
{
    host_cdrom_select("never-opened.cue");
    EXPECT_TRUE(host_cdrom_data_tracks().empty());
    EXPECT_EQ(cd_device_status(), -1);
    EXPECT_EQ(cd_disk_info(&disc_info), -1);
    EXPECT_EQ(cd_read_sector(0), -1);
}

}  // namespace
