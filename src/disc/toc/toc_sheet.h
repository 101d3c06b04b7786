// SPDX-License-Identifier: GPL-3.0-or-later
// A cdrdao TOC file read into plain records: its tracks, each the pieces
// of files and of zero sectors it is made of, in order, with its START and
// INDEX marks. Where the pieces land on sector numbers is toc_source's job.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "disc/sector_read.h"

// One FILE, AUDIOFILE, DATAFILE, SILENCE, ZERO or PREGAP statement.
struct TocPiece {
    int line = 0;
    bool zero = false;   // SILENCE, ZERO, PREGAP: bytes no file holds
    std::string file;    // the name as written, unquoted
    bool wave = false;   // an audio file named *.wav: its bytes are those of its data chunk
    int64_t offset = 0;  // #offset and start, in bytes from the first byte of the file's
                         // data (a WAVE file's data chunk)
    int64_t length = 0;  // bytes; 0 for a file: all it holds from offset on
};

// A position given as mm:ss:ff, and the line it stands on.
struct TocMark {
    int line = 0;
    int64_t frames = 0;
};

struct TocTrack {
    int line = 0;                          // of its TRACK statement
    const SectorFormat* format = nullptr;  // how the mode stores its sectors
    std::vector<TocPiece> pieces;
    // START: at `start.frames` from the track's first sector, or, when
    // start_after >= 0, at the end of its first start_after pieces (a
    // START without a position); no START when both are -1.
    TocMark start = {0, -1};
    int start_after = -1;
    std::vector<TocMark> indexes;  // INDEX 02 on, from START
};

struct TocSheet {
    std::vector<TocTrack> tracks;
};

// Parses the text of a TOC file as cdrdao's manual describes it: keywords
// in upper case, `//` comments; CATALOG, FIRST_TRACK_NO and CD_TEXT blocks
// are read over. False, with *why ("line N: ..."), for text that is not
// such a file or asks for what cannot be read from an image (sub-channel
// data, FIFOs).
bool parse_toc_sheet(const std::string& text, TocSheet* sheet, std::string* why);
