// SPDX-License-Identifier: GPL-3.0-or-later
// Small CUE/BIN discs written by the tests themselves, with a record of
// where every sector went, so each read can be checked against it.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "temp_folder.h"

struct TrackSpec {
    const char* mode;     // as the sheet writes it: "AUDIO", "MODE1/2352", ...
    int stored_pregap;    // frames between INDEX 00 and INDEX 01, stored in the file (0: no INDEX 00)
    int frames;           // frames from INDEX 01 to the end of the track
    int pregap_line = 0;  // frames of a PREGAP line, which no file holds
};

enum BinLayout { ONE_BIN, BIN_PER_TRACK };

// Where one sector of the disc lies.
struct SectorPlace {
    int32_t lsn;
    int track;  // number
    const char* mode;
    std::string file;    // path of its BIN, empty for PREGAP-line sectors
    int64_t offset;      // of the sector within that file
    bool stored_pregap;  // between INDEX 00 and INDEX 01
};

struct Disc {
    std::string cue;                   // path of the sheet
    std::vector<SectorPlace> sectors;  // every sector, in LSN order from 0
    std::vector<int32_t> track_lsn;    // INDEX 01 of each track
    int32_t leadout;
};

// The 2048 bytes of user data the builder writes into data sector lsn.
std::vector<uint8_t> user_data(int32_t lsn);

// The user data of `count` sectors from first_lsn on, back to back: a plain
// 2048-byte image.
std::string user_bytes(int32_t first_lsn, int count);

// Writes the sheet `name`.cue and its BIN files into dir. Tracks are numbered
// from first_track on.
Disc write_disc(const TempFolder& dir, const std::string& name, const std::vector<TrackSpec>& tracks, BinLayout layout,
                int first_track = 1);
