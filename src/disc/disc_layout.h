// SPDX-License-Identifier: GPL-3.0-or-later
// Where the sectors of a disc image lie: its tracks placed on sector numbers
// (LSN, 0 at 00:02:00 as MSCDEX numbers them), and the runs of sectors the
// image's files store. Every reader of an image format (cue sheet, cdrdao
// TOC, CloneCD, CHD, ISO) fills one of these; reading, the track list and
// the check that keeps the output off the image all work from it.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

#include "disc/sector_read.h"

// One file whose bytes hold sectors.
struct ImageFile {
    std::string path;               // as opened (relative to the current folder or absolute)
    int64_t data_start = 0;         // where the sector bytes begin: 0, or a WAVE file's data chunk
    int64_t data_size = 0;          // how many bytes of sectors follow data_start
    bool big_endian_audio = false;  // its audio samples are stored high byte first
};

struct LaidTrack {
    int number = 0;                        // as the disc numbers it (1..99)
    const SectorFormat* format = nullptr;  // how each of its sectors is stored
    int32_t start = 0;                     // its first sector, pregap included
    int32_t index1 = 0;                    // its INDEX 01: where cd-info says it begins
    int32_t end = 0;                       // the sector after its last
    int file = -1;                         // the file its sectors come from, -1 when none
        // What a raw sector's header address is beyond its LSN: 150 on an
    // image of the whole disc as it was; otherwise what the track's first
    // stored sectors say (learn_address_shift).
    int32_t address_shift = SECTOR_ADDRESS_SHIFT;
};

// Consecutive sectors of one track stored back to back in one file, or
// held by no file (a PREGAP, ZERO or POSTGAP the image leaves out).
struct LaidExtent {
    int32_t first = 0;  // LSN of its first sector
    int32_t count = 0;
    int track = 0;            // index into DiscLayout::tracks
    int file = -1;            // index into DiscLayout::files, -1 for sectors no file holds
    int64_t byte_offset = 0;  // of its first sector, from the file's data_start
};

struct DiscLayout {
    std::vector<ImageFile> files;     // the files sectors are read from
    std::vector<std::string> held;    // every file of the image (sheet, data, subchannel):
                                      // the output must be none of them
    std::vector<LaidTrack> tracks;    // ascending
    std::vector<LaidExtent> extents;  // ascending, back to back from tracks[0].start
    int32_t leadout = 0;              // the sector after the last
    std::string subchannel;           // a file of subchannel data the image holds and
                                      // nothing reads (a CloneCD .sub), "" for none
};

// The extent that holds lsn, or nullptr when none does.
const LaidExtent* find_extent(const DiscLayout& layout, int32_t lsn);

// Why sector lsn lies on no disc that ends before `leadout`, or "" when it
// lies on it: the same words for every kind of source.
std::string why_off_disc(int32_t lsn, int32_t leadout);

// Why sector lsn holds no data a run can read, or "" when it is a data
// sector some file stores: before sector 0, past the lead-out, in a gap no
// file holds, in an audio track.
std::string why_not_data(const DiscLayout& layout, int32_t lsn);

// Appends an extent after the last one; false, with *why, when count is
// negative or the disc would pass the largest sector number.
bool add_extent(DiscLayout* layout, int64_t* lsn, int64_t count, int track, int file, int64_t byte_offset,
                std::string* why);

// The first sector of `track` from its INDEX 01 on that a file stores, -1
// when none does.
int32_t first_stored_sector(const DiscLayout& layout, const LaidTrack& track);

// An image of one track cut out of its disc numbers it from 0, and a TOC
// may lay a track out sectors away from where its headers place it; its
// sectors keep their own addresses all the same. So the track's shift is
// taken from the headers of its first stored sector (`here`, its address,
// -1 when it has none) and of the one after it (`next`, -1 when it is not
// stored): where they follow each other. Otherwise it stays 150, and a
// sector whose header is wrong there is one the reads refuse.
void learn_address_shift(LaidTrack* track, int32_t lsn, int32_t here, int32_t next);

// Swaps the two bytes of every 16-bit sample in bytes[0..n-1] (n even):
// big-endian audio to little-endian and back.
void swap_sample_bytes(uint8_t* bytes, size_t n);
