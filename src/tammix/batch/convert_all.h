// SPDX-License-Identifier: GPL-3.0-or-later
// tammix --convert-all: the scan, then every movie it lists converted into
// the current folder with the arguments of the command its table prints;
// and tammix --scan --json, the scan's facts for scripts.
#pragma once

#include <stdint.h>

#include <string>

#include "index/index_record.h"

// A disc's part of the index page, as the batch fills it.
struct BatchPage {
    IndexDisc disc;           // its name and folder set by the caller
    bool whole = true;        // every movie there got its contact sheet
    bool unreadable = false;  // the scan of its movies could not read every sector
};

struct BatchRequest {
    const char* source;  // as given with --cdrom (nullptr: the first drive), already selected
    uint32_t min_frames;
    bool convert;            // --convert-all; otherwise the scan alone
    bool force;              // write over MIX files that exist
    bool json;               // one JSON object on standard output instead of the text
    bool index = false;      // the movies' contact sheets and index.html too
    std::string label = "";  // before each progress line: which disc of a collection
    // The movies' contact sheets drawn and the disc's part of the page
    // filled (a collection's, or the disc's own with --index).
    BatchPage* page = nullptr;
    bool in_collection = false;  // a folder another run holds ends this disc alone
};

// With a record of this disc's movies in the current folder (an earlier
// batch's, disc_keeping.h), a rerun verifies them and converts only what
// is missing, without a scan. Returns the exit status: 0 when every movie
// listed converted or was already there as its record has it (also when
// none is listed, and when sectors that no movie met could not be read,
// which the summary names), 1 otherwise. The scan alone (--scan --json)
// answers 1 where a sector could not be read: its list may lack a movie.
int run_batch(const BatchRequest& request);
