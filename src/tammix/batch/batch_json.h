// SPDX-License-Identifier: GPL-3.0-or-later
// The scan's facts, and a batch's outcomes, as one JSON object.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tammix/batch/json_writer.h"
#include "tammix/batch/movie_outcome.h"
#include "tammix/scan/scan_table.h"

// The object for a source that could not be opened: nothing was scanned.
std::string unreadable_json(const char* source, uint32_t min_frames);
// The object for a disc of a collection whose folder another run held:
// it was not opened ("source_readable" null, "folder_in_use" true).
std::string folder_in_use_json(const char* source, uint32_t min_frames);

// The object for a scan's outcome; with outcomes (one per candidate, in
// order) also what became of each movie and the counts. Ends with '\n'.
std::string scan_json(const ScanOutcome& outcome, const std::vector<MovieOutcome>* outcomes);

// The member "unreadable_sectors": runs of neighbours, first and last.
void unreadable_member(JsonText* json, const std::vector<SectorRun>& runs);

// The member "outcome": the movie's result, its line and its exit status.
void outcome_member(JsonText* json, const MovieOutcome& o);

// The command's whole argument vector, program name first, as the table
// prints it (but with the source as it is, even where the table cannot
// show it).
std::vector<std::string> command_vector(const char* source, const Candidate& c, size_t number);
