// SPDX-License-Identifier: GPL-3.0-or-later
// tammix --convert-all --index: beside the movies, each one's contact sheet
// (MOVIE1.PNG for MOVIE1.MIX) and index.html, the page that shows them.
#pragma once

#include <string>
#include <vector>

#include "tammix/batch/movie_outcome.h"
#include "tammix/scan/scan_table.h"

// Draws the sheet of every movie of the scan whose MIX file is there and
// valid (converted now or before), then writes index.html in the current
// folder. False, with why a whole line's reason, when a sheet or the page
// cannot be written; a movie not converted is listed with why.
bool write_folder_index(const ScanOutcome& outcome, const std::vector<MovieOutcome>& outcomes, std::string& why);
