// A CUE sheet read into plain records: which tracks lie in which files, in
// which sector format, and where their indexes fall.
#pragma once

#include <string>
#include <vector>

#include "host/cdrom/sector_read.h"

struct CueTrack {
    int number;                  // as the sheet numbers it
    int file;                    // index into CueSheet::files
    const SectorFormat* format;  // from the track mode
    long index0;                 // frame of INDEX 00 within its file, -1 when absent
    long index1;                 // frame of INDEX 01 within its file
    long pregap;                 // PREGAP frames, which no file holds
    long postgap;                // POSTGAP frames, likewise
};

struct CueSheet {
    std::vector<std::string> files;  // FILE names as written, one per run of tracks
    std::vector<CueTrack> tracks;    // in sheet order
};

// Parses the sheet text with libcue. False, with *why, for a sheet libcue
// rejects or one whose tracks cannot be placed (no INDEX 01, say).
bool parse_cue_sheet(const char* text, CueSheet* sheet, std::string* why);
