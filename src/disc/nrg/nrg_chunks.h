// SPDX-License-Identifier: GPL-3.0-or-later
// The chain of chunks a Nero (NRG) image keeps after its sectors, as plain
// records: the footer at the file's end points at the first chunk; the cue
// points (CUEX) place every track on the disc and the disc-at-once table
// (DAOX, or DAOI in the older, 32-bit images) places it in the file.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// One CUEX entry: a track's index on the disc.
struct NrgCue {
    int control = 0;  // the Q channel's control bits: 0x4 marks a data track
    int track = 0;    // 1..99, 0 for the lead-in, 0xAA for the lead-out
    int index = 0;
    int32_t lsn = 0;  // its sector, 0 at 00:02:00
};

// One track of the DAOX (DAOI) chunk: where its sectors lie in the file.
struct NrgDaoTrack {
    int sector_size = 0;  // bytes stored per sector
    int mode = 0;         // Nero's code of the track's sectors
    int64_t index0 = 0;   // file offset of its pregap
    int64_t index1 = 0;   // file offset of its INDEX 01
    int64_t end = 0;      // file offset after its last sector
};

struct NrgChunks {
    int64_t chain_start = 0;  // where the chunks begin: the sectors lie before
    std::vector<NrgCue> cues;
    int first_track = 0;  // as the DAOX chunk numbers its tracks
    std::vector<NrgDaoTrack> tracks;
};

// Reads the footer and the chunk chain of the image open as fd (size bytes
// long). False, with *why, when they are damaged or describe an image
// tammix does not read (several sessions, track-at-once, an unknown chunk).
bool read_nrg_chunks(int fd, int64_t size, NrgChunks* chunks, std::string* why);
