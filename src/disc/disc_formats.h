// SPDX-License-Identifier: GPL-3.0-or-later
// The one table of the disc formats: for each, how a file is told to be one
// and the function that opens it. A format is one folder beneath src/disc
// and one row of this table.
#pragma once

#include <memory>
#include <stddef.h>
#include <string>

#include "disc/disc_source.h"
#include "disc/file_head.h"

// What a format's test weighs. The opener tries every format by its
// signature first, then by its text, then by how its sectors lie, so that
// the surest evidence decides; within one kind of evidence, in table order.
enum FormatEvidence {
    BY_DEVICE,     // a device node, or no path at all: the first drive
    BY_SIGNATURE,  // bytes at a fixed place of the file
    BY_TEXT,       // the first lines of a sheet
    BY_SECTORS,    // the sectors the file holds
};

struct DiscFormat {
    FormatEvidence evidence;
    // True when the file is one of this format; false with *why set when
    // the file cannot be read. nullptr for the drive.
    bool (*holds)(const FileHead& file, std::string* why);
    // The extensions, blank-separated, that name the format when no test
    // claims the file; nullptr for none.
    const char* extensions;
    // Opens it; on failure nullptr, with *why the line that says which
    // file cannot be opened and why. nullptr for an image tammix knows and
    // does not read: then the reasons below say what to do.
    std::unique_ptr<DiscSource> (*open)(const char* path, std::string* why);
    // A file with its extension is always opened as this format, so that
    // its reader says what is wrong with a damaged one.
    bool name_decides = false;
    const char* refusal = nullptr;          // when its test claims the file
    const char* refusal_by_name = nullptr;  // when its extension does
};

extern const DiscFormat DISC_FORMATS[];
extern const size_t DISC_FORMAT_COUNT;
