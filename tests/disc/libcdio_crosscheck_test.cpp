// SPDX-License-Identifier: GPL-3.0-or-later
// A single-BIN image read by libcdio's own cue driver and by the host's
// CUE source must give the same tracks, lead-out and sectors.
#include <gtest/gtest.h>

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include "base/cd_service.h"
#include "cdrom_calls.h"
#include "disc_builder.h"
#include "tammix/cdrom_service.h"

namespace {

// What the last cd_disk_info call filled in.
DiscInfo disc_info;

void quiet(cdio_log_level_t, const char*) {}

TEST(LibcdioCrossCheck, SingleBinImageReadsAsLibcdioReadsIt)
{
    // libcdio opens a sheet only with FOO.bin beside FOO.cue, and knows no
    // PREGAP lines; the disc stays within that.
    TempFolder dir;
    Disc disc = write_disc(
        dir, "disc",
        {{"AUDIO", 0, 20}, {"MODE1/2352", 150, 30}, {"AUDIO", 150, 10}, {"MODE2/2352", 2, 6}, {"AUDIO", 3, 4}},
        ONE_BIN);
    ASSERT_EQ(open_source(disc.cue.c_str()).status, 3);
    ASSERT_EQ(cd_disk_info(&disc_info), 0);

    cdio_log_handler_t previous = cdio_log_set_handler(quiet);
    CdIo_t* cdio = cdio_open_cue(disc.cue.c_str());
    ASSERT_NE(cdio, nullptr);
    EXPECT_EQ(disc_info.first_track, cdio_get_first_track_num(cdio));
    EXPECT_EQ(disc_info.last_track, cdio_get_last_track_num(cdio));
    EXPECT_EQ(disc_info.leadout_sector, cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK));
    for (int t = 1; t <= 5; t++) {
        EXPECT_EQ(disc.track_lsn[t - 1], cdio_get_track_lsn(cdio, (track_t)t)) << "track " << t;
    }

    const std::vector<TrackRange> tracks = host_cdrom_data_tracks();
    ASSERT_EQ(tracks.size(), 2u);
    for (int i = 0; i < 2; i++) {
        const track_t t = static_cast<track_t>(i == 0 ? 2 : 4);
        EXPECT_EQ(tracks[i].first, cdio_get_track_lsn(cdio, t));
        // libcdio counts the next track's stored pregap into this track.
        EXPECT_EQ(tracks[i].end + (i == 0 ? 150 : 3), cdio_get_track_last_lsn(cdio, t) + 1);
    }

    uint8_t theirs[2048];
    int data_sectors = 0;
    for (int32_t lsn = -1; lsn <= disc.leadout; lsn++) {
        // libcdio gives a track's stored pregap to the track before it;
        // those sectors are left out of the comparison.
        if (lsn >= 0 && lsn < disc.leadout && disc.sectors[lsn].stored_pregap) {
            continue;
        }
        SCOPED_TRACE("sector " + std::to_string(lsn));
        const int expected = cdio_read_data_sectors(cdio, theirs, lsn, 2048, 1) == DRIVER_OP_SUCCESS ? 0 : -1;
        ASSERT_EQ(read_sector(lsn).status, expected);
        if (expected == 0) {
            EXPECT_EQ(sector_bytes(), std::vector<uint8_t>(theirs, theirs + 2048));
            data_sectors++;
        }
    }
    EXPECT_EQ(data_sectors, 30 + 6);  // both data tracks from INDEX 01 on
    cdio_destroy(cdio);
    cdio_log_set_handler(previous);
}

}  // namespace
