// What the scan prints on standard output: the table of candidates with the
// command that converts each, notes where the structure leaves a choice,
// and one closing line.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/scan/scanner.h"

struct ScanOutcome {
    const char* source;        // as given with --cdrom; nullptr: the first drive
    uint32_t min_frames;
    uint64_t sectors;          // sectors of the data tracks read
    std::vector<Candidate> candidates;
    bool read_failed;
    int32_t failed_sector;
};

std::string scan_table(const ScanOutcome& outcome);

// 1234567 as "1,234,567".
std::string with_thousands(uint64_t value);
