// SPDX-License-Identifier: GPL-3.0-or-later
// tammix --convert-all: the scan, then every movie it lists converted into
// the current folder with the arguments of the command its table prints;
// and tammix --scan --json, the scan's facts for scripts.
#pragma once

#include <stdint.h>

#include <string>

struct BatchRequest {
    const char* source;  // as given with --cdrom (nullptr: the first drive), already selected
    uint32_t min_frames;
    bool convert;            // --convert-all; otherwise the scan alone
    bool force;              // write over MIX files that exist
    bool json;               // one JSON object on standard output instead of the text
    bool index = false;      // the movies' contact sheets and index.html too
    std::string label = "";  // before each progress line: which disc of a collection
};

// With a record of this disc's movies in the current folder (an earlier
// batch's, disc_keeping.h), a rerun verifies them and converts only what
// is missing, without a scan. Returns the exit status: 0 when the scan
// reached the end of the data and every movie it lists converted or was
// already there as its record has it (also when it lists none), 1
// otherwise.
int run_batch(const BatchRequest& request);
