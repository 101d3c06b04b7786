// SPDX-License-Identifier: GPL-3.0-or-later
// The six CD-ROM operations over an open disc source of this library: the
// table a program hands to the run, to the scan and to its own reads.
#pragma once

#include <stdint.h>

#include <string>

#include "base/cd_service.h"
#include "disc/disc_source.h"

struct SourceService {
    // The source read; not owned. None: find_drive answers -1.
    DiscSource* source = nullptr;
    // Told why an operation failed, one line without the program's name
    // (the program prints it); may be null.
    void (*tell)(const std::string& line) = nullptr;
    std::string told_no_medium;  // why the source has no disc, once told
    uint8_t scratch[SECTOR_SIZE];
};

// What the DOS program would see of a first CD-ROM drive D:.
enum { SOURCE_SERVICE_DRIVE = 3 };

// The table over service, which must outlive it.
CdService source_cd_service(SourceService* service);

// The line for the sectors of source taken unchecked (their EDC and
// parity never written); empty when there were none.
std::string unsealed_note(const DiscSource& source);
