// SPDX-License-Identifier: GPL-3.0-or-later
// The text of the progress line, apart from the terminal that shows it.
#pragma once

#include <stdint.h>

#include <string>

struct ProgressFigures {
    const char* phase;  // "extracting", "writing", "scanning"
    uint64_t done;
    uint64_t total;
    const char* unit;         // what done and total count: "frames", "sectors"
    uint64_t bytes;           // moved so far in this phase
    double bytes_per_second;  // below 0: not measured yet
    double seconds_left;      // below 0: not measured yet
};

// For example "writing 1234/5000 frames (24%), 45.2 MB, 3.1 MB/s, 0:12 left".
// A megabyte is 1,000,000 bytes. Rate and time left are left out while
// they are unknown.
std::string progress_text(const ProgressFigures& figures);
