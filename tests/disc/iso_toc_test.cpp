// SPDX-License-Identifier: GPL-3.0-or-later
// Plain ISO images, read directly, and cdrdao TOC images, read by the TOC reader;
// and images told by their content when the extension says nothing.
#include <gtest/gtest.h>

#include "base/cd_service.h"
#include "cdrom_calls.h"
#include "disc_builder.h"
#include "tammix/cdrom_service.h"

namespace {

// What the last cd_disk_info call filled in.
DiscInfo disc_info;

// Opens path and checks that it is one data track of `sectors` sectors
// holding user_bytes.
void expect_one_data_track(const std::string& path, int sectors)
{
    SCOPED_TRACE(path);
    CallResult opened = open_source(path.c_str());
    ASSERT_EQ(opened.status, 3) << opened.errors;
    EXPECT_EQ(opened.errors, "");
    EXPECT_EQ(cd_device_status(), 0);
    ASSERT_EQ(cd_disk_info(&disc_info), 0);
    EXPECT_EQ(disc_info.first_track, 1);
    EXPECT_EQ(disc_info.last_track, 1);
    EXPECT_EQ(disc_info.leadout_sector, sectors);
    const std::vector<TrackRange> tracks = host_cdrom_data_tracks();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].first, 0);
    EXPECT_EQ(tracks[0].end, sectors);
    for (int32_t lsn = 0; lsn < sectors; lsn++) {
        ASSERT_EQ(read_sector(lsn).status, 0) << "sector " << lsn;
        EXPECT_EQ(sector_bytes(), user_data(lsn)) << "sector " << lsn;
    }
    for (int32_t lsn : {-1, sectors, sectors + 100}) {
        CallResult r = read_sector(lsn);
        EXPECT_EQ(r.status, -1) << "sector " << lsn;
        EXPECT_NE(r.errors.find("tammix: cannot read sector " + std::to_string(lsn)), std::string::npos) << r.errors;
    }
}

TEST(IsoSource, ReadsSectorsUpToTheLeadOut)
{
    TempFolder dir;
    write_text(dir / "disc.iso", user_bytes(0, 5));
    expect_one_data_track(dir / "disc.iso", 5);
    EXPECT_NE(read_sector(5).errors.find("past the lead-out (sector 5)"), std::string::npos);
}

TEST(IsoSource, ExtensionIsNotNeeded)
{
    TempFolder dir;
    write_text(dir / "DISC.IMG", user_bytes(0, 3));
    expect_one_data_track(dir / "DISC.IMG", 3);
}

TEST(CueSource, SheetIsKnownByItsContentToo)
{
    TempFolder dir;
    write_text(dir / "disc.iso", user_bytes(0, 4));
    write_text(dir / "sheet", "REM a sheet without extension\nFILE \"disc.iso\" BINARY\n"
                              "  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
    expect_one_data_track(dir / "sheet", 4);
}

TEST(TocSource, CdrdaoImageNamingItsFileInFull)
{
    // A DATAFILE named by its full path is read from there.
    TempFolder dir;
    Disc disc = write_disc(dir, "raw", {{"MODE1/2352", 0, 6}}, ONE_BIN);
    write_text(dir / "disc.toc", "CD_ROM\nTRACK MODE1_RAW\nDATAFILE \"" + disc.sectors[0].file + "\"\n");
    expect_one_data_track(dir / "disc.toc", 6);
}

TEST(TocSource, TocIsKnownByItsContentToo)
{
    TempFolder dir;
    write_text(dir / "disc.iso", user_bytes(0, 4));
    write_text(dir / "image", "CD_ROM // no extension\nTRACK MODE1\nDATAFILE \"disc.iso\"\n");
    expect_one_data_track(dir / "image", 4);
    write_text(dir / "track", "TRACK MODE1 DATAFILE \"disc.iso\"\n");
    expect_one_data_track(dir / "track", 4);
}

TEST(TocSource, UnreadableTocSaysSo)
{
    TempFolder dir;
    write_text(dir / "junk.toc", "no toc here\n");
    CallResult opened = open_source((dir / "junk.toc").c_str());
    EXPECT_EQ(opened.status, -1);
    EXPECT_EQ(
        opened.errors.find("tammix: cannot open '" + (dir / "junk.toc") + "': line 1: expected TRACK, found 'no'\n"),
        0u)
        << opened.errors;
}

}  // namespace
