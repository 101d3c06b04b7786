// SPDX-License-Identifier: GPL-3.0-or-later
// Sectors read one at a time, for the test that a movie begins at a block:
// it follows the chain of frame records and takes about one sector a
// frame, where the source's read-ahead would bring in every sector between
// them. A sector stored whole in a file, sealed and of its format is taken
// from a read of its own; any other (mended, never sealed, unreadable, not
// stored as it is read) is read through the source's own operations, which
// tell and count it as every read does.
#pragma once

#include <stdint.h>

#include <vector>

#include "base/cd_service.h"
#include "disc/disc_layout.h"
#include "disc/disc_source.h"
#include "disc/sector_read.h"

struct LoneSectors {
    DiscSource* source = nullptr;
    const CdService* through = nullptr;  // the source's own operations
    std::vector<int32_t> read;           // the sectors handed out, in the order asked
    uint8_t stored[RAW_SECTOR_SIZE];
    uint8_t data[SECTOR_SIZE];
};

// Operations whose sector_data reads as above, for find_stream_at; the
// others are not given. *lone must outlive them.
CdService lone_sector_service(LoneSectors* lone);

// Whether data sector lsn of track, as stored (its format's size), is of
// its format, sealed and at its own address: then it reads as it is
// stored, with nothing to tell.
bool stored_sector_sound(const LaidTrack& track, int32_t lsn, const uint8_t* stored);
