// Where each sector of a CUE/BIN disc lies: sector numbers (LSN) placed on
// the sheet's files the way the tracks follow one another on the disc.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "host/cdrom/cue_sheet.h"

// A run of consecutive sectors of one track, stored one after another in
// one file, or held by no file (PREGAP and POSTGAP sectors).
struct CueExtent {
    int32_t first_lsn;
    int32_t count;
    int track;            // index into CueSheet::tracks
    int file;             // index into CueSheet::files; -1 for sectors no file holds
    int64_t byte_offset;  // of the extent's first sector within its file
};

struct CueLayout {
    std::vector<CueExtent> extents;  // ascending, back to back from LSN 0
    std::vector<int32_t> track_lsn;  // the INDEX 01 sector of each track
    int32_t leadout;                 // the sector after the last
};

// Lays the sheet's tracks out on files of the given sizes (bytes, one per
// CueSheet::files entry). False, with *why, when the indexes or the files
// cannot hold the tracks as the sheet says.
bool lay_out_cue(const CueSheet& sheet, const std::vector<int64_t>& file_sizes, CueLayout* layout,
                 std::string* why);

// The extent that holds lsn, or nullptr when lsn lies before 0 or at or
// past the lead-out.
const CueExtent* find_extent(const CueLayout& layout, int32_t lsn);
