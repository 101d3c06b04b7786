// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the copy's data file: every sector of the plan as the source
// stores it, but for the sectors of the movies' places, whose user data
// is the new stream's (zero bytes after its end, up to the original
// stream's end; the bytes after that keep theirs) and whose EDC and parity
// are computed anew.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "disc/disc_source.h"
#include "mixput/new_stream.h"
#include "mixput/output_sheet.h"

// Where a movie goes: the sectors its original stream takes.
struct MoviePlace {
    int32_t block = 0;
    int32_t sectors = 0;
    uint64_t old_bytes = 0;
    NewStream* movie = nullptr;
    // The check value of each sector's user data as it was written, for
    // the read-back: 4 bytes a sector keep the MIX file from being read a
    // second time.
    std::vector<uint32_t> written;
    // The sectors of the original that the find read (ascending): the copy
    // reads the others as the converter would before it replaces them.
    std::vector<int32_t> read_by_find;
};

// The check value of a sector's 2048 bytes of user data: the CRC-32 a
// sector's EDC is, which catches every error of up to 32 bits in a row.
uint32_t user_data_check(const uint8_t* data);

// Why the sectors of a place cannot be written with new data (a track
// whose sectors' parity cannot be rebuilt), or "" when they can.
std::string why_place_unwritable(const DiscLayout& layout, const MoviePlace& place);

// Where a copy failed, besides the image and the output: a place whose
// original sector cannot be read (sector >= 0), or whose MIX file cannot
// be read (sector -1, the reason a whole line).
struct CopyFailure {
    const MoviePlace* place = nullptr;
    int32_t sector = -1;
};

// Writes the data file to fd. `places` ascending and apart; each one's
// `written` is filled. Every sector of a place must read from the
// original as the converter reads it (EDC, parity and address): the find
// read some, and the others are checked here as they are copied. `done` is
// told of the sectors written so far. False, with *why, on a failure, and
// *failed set where it was a place's.
bool write_disc_copy(DiscSource* source, const OutputPlan& plan, std::vector<MoviePlace>* places, int fd,
                     void (*done)(int64_t sectors, int64_t bytes), CopyFailure* failed, std::string* why);
