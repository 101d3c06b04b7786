// SPDX-License-Identifier: GPL-3.0-or-later
// The disc in the drive double: a single-file CUE/BIN of raw 2352-byte
// sectors, as the test-disc maker writes it, read the plain way and
// independently of the product's own readers.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

struct DoubleTrack {
    int number;
    bool audio;
    bool mode2;     // MODE2/2352: the disc is CD-ROM XA
    int32_t first;  // its first sector, INDEX 00 where it has one
    int32_t start;  // its INDEX 01, where the table of contents places it
};

struct DoubleDisc {
    FILE* bin = nullptr;
    std::vector<DoubleTrack> tracks;
    int32_t leadout = 0;  // the sectors the BIN holds
};

// Reads the sheet and opens its BIN; false, with *why, when it is not such
// a sheet.
bool open_double_disc(const char* cue_path, DoubleDisc* disc, std::string* why);

// The track that holds sector lsn, its pregap included; nullptr before the
// first or from the lead-out on.
const DoubleTrack* track_at(const DoubleDisc& disc, int32_t lsn);

// Puts the 2048 user-data bytes of sector lsn in out, as a drive's cooked
// read gives them: Mode 1 from byte 16, Mode 2 Form 1 from byte 24. False
// for what a cooked read refuses: an audio sector, a Form 2 sector, a
// sector with no sync pattern, or one past the lead-out.
bool cooked_sector(const DoubleDisc& disc, int32_t lsn, uint8_t out[2048]);
