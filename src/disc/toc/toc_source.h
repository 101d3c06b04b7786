// SPDX-License-Identifier: GPL-3.0-or-later
// cdrdao TOC files and their data files, as the table of formats knows them.
#pragma once

#include <memory>
#include <string>

#include "disc/disc_source.h"
#include "disc/file_head.h"

// True when the first line of the file that tells a sheet's kind is a TOC
// file's (the cue sheet's test, tried first, claims its own TRACK and FILE
// lines).
bool holds_toc_file(const FileHead& file, std::string* why);

// Reads the TOC file and places the sectors of its files; on failure nullptr,
// with *why the line that says why.
std::unique_ptr<DiscSource> open_toc_source(const char* path, std::string* why);
