// SPDX-License-Identifier: GPL-3.0-or-later
// What the scan prints on standard output: the table of candidates with the
// command that converts each, notes where the structure leaves a choice,
// and one closing line.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "find/scanner.h"

struct ScanOutcome {
    const char* source;  // as given with --cdrom; nullptr: the first drive
    uint32_t min_frames;
    uint64_t sectors;  // sectors of the data tracks read
    std::vector<Candidate> candidates;
    std::vector<int32_t> unreadable;  // sectors that could not be read, in order
};

std::string scan_table(const ScanOutcome& outcome);

// Sectors in order as runs of neighbours, first to last.
struct SectorRun {
    int32_t first, last;
};
std::vector<SectorRun> sector_runs(const std::vector<int32_t>& sectors);
// The runs as a person reads them: "1200, 1300-1310 and 2000", the first
// ten named and the rest counted ("and 3 more runs").
std::string sector_runs_text(const std::vector<SectorRun>& runs);

// The MIX file the table names for candidate number (from 1).
std::string movie_file(size_t number);
// The arguments of the command the table prints for candidate number,
// after the program's own words: the MIX file, the block, the frames the
// run converts, and the frame rate at which its pictures and its sound, as
// mono (the converter's default), last as long as each other; where the
// sound itself is stereo, that rate for stereo and the stereo code; for a
// movie without sound a rate and the no-sound code instead. Each is a plain word
// that needs no quoting.
std::vector<std::string> candidate_arguments(const Candidate& c, size_t number);
// That frame rate, which the table's fps column shows; 0 for a movie
// without sound.
uint32_t candidate_fps(const Candidate& c);
// The notes the table prints for the candidate, each line ending in '\n';
// "" when it has none.
std::string candidate_notes(const Candidate& c, size_t number, const char* source);
// 1234567 as "1,234,567".
std::string with_thousands(uint64_t value);
