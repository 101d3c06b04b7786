// SPDX-License-Identifier: GPL-3.0-or-later
// The files a disc source is made of (a sheet and the files it names, an
// image), as its record keeps them, and whether they are still the ones a
// record names.
#pragma once

#include <string>
#include <vector>

#include "tammix/batch/disc_record.h"

// Every file of the source (path as given to --cdrom), with its size and
// time of change; with_sha1 also their SHA-1. False, with *why, when the
// source cannot be opened or a file not read (the disc library says why on
// standard error for the first).
bool source_files(const char* source, bool with_sha1, std::vector<RecordedFile>* files, std::string* why);

enum SourceMatch {
    SOURCE_SAME,     // the same files, unchanged
    SOURCE_CHANGED,  // another count of files, or another size or SHA-1
    SOURCE_UNREAD,   // it could not be told (*why)
};

// Compares the files of source with the record's. Size and time of change
// decide where both agree: a file written since changes its time, and
// reading a whole image again is what a rerun must not cost. Where either
// differs (a copy, a touch), the SHA-1 of each file decides, and *files
// holds them with their SHA-1 for the record to take.
SourceMatch match_source(const char* source, const DiscRecord& record, std::vector<RecordedFile>* files,
                         std::string* why);

// The name of path without its folder.
std::string base_name(const std::string& path);
