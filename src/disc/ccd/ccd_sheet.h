// SPDX-License-Identifier: GPL-3.0-or-later
// A CloneCD control file (.ccd) read into plain records: the lead-in's table
// of contents as its [Entry n] sections copy it, and the [TRACK n] sections'
// modes and indexes. Whether these agree with one another and with the image
// is for the reader that lays the disc out.
#pragma once

#include <string>
#include <vector>

// One [Entry n]: one Q-channel item of the lead-in. Points 1..99 give a
// track's INDEX 01, A0 the first track number, A1 the last, A2 the lead-out.
struct CcdEntry {
    int number = 0;  // n of [Entry n]
    int session = 0;
    int point = 0;
    int adr = 0;
    int control = 0;  // bit 2 (0x04): a data track
    int pmin = 0, psec = 0, pframe = 0;
    bool has_plba = false;
    long plba = 0;  // PMin:PSec:PFrame as a sector number, when given
};

struct CcdTrack {
    int number = 0;    // n of [TRACK n]
    int mode = -1;     // MODE=: 0 audio, 1 Mode 1, 2 Mode 2
    long index0 = -1;  // INDEX 0, where its pregap begins; -1 when absent
    long index1 = -1;  // INDEX 1; -1 when absent
};

struct CcdSheet {
    int sessions = 0;               // [Disc] Sessions
    int scrambled = 0;              // [Disc] DataTracksScrambled
    std::vector<CcdEntry> entries;  // [Entry 0] .. [Entry TocEntries-1], in that order
    std::vector<CcdTrack> tracks;   // ascending by number
};

// Parses the control file's text. False, with *why, for a text that does
// not begin with [CloneCD], a line that is neither a section nor KEY=VALUE,
// a section or key given twice, a value that is no number of its field's
// range, a missing field, or [Entry] sections that do not number 0 to
// TocEntries-1.
bool parse_ccd_sheet(const std::string& text, CcdSheet* sheet, std::string* why);
