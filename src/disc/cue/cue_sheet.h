// SPDX-License-Identifier: GPL-3.0-or-later
// A cue sheet read into plain records: which tracks lie in which files, in
// which sector format, and where their indexes fall. Read as the common
// emulators read sheets: keywords in any case, "\" as a folder separator.
#pragma once

#include <string>
#include <vector>

#include "disc/sector_read.h"

enum CueFileType { CUE_BINARY, CUE_MOTOROLA, CUE_WAVE };

struct CueFile {
    std::string name;  // as written, with "\" turned into "/"
    CueFileType type;
};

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
    std::vector<CueFile> files;    // one per FILE line that has tracks
    std::vector<CueTrack> tracks;  // in sheet order
};

// Parses the sheet text. False, with *why (naming the line), for a sheet
// that is not one or whose tracks cannot be placed (no INDEX 01, a file
// type that holds no sectors, say).
bool parse_cue_sheet(const std::string& text, CueSheet* sheet, std::string* why);
