// SPDX-License-Identifier: GPL-3.0-or-later
// CUE/BIN images, as the table of formats knows them.
#pragma once

#include <memory>
#include <string>

#include "disc/disc_source.h"
#include "disc/file_head.h"

// True when the first line of the file that tells a sheet's kind is a cue
// sheet's.
bool holds_cue_sheet(const FileHead& file, std::string* why);

// Reads the sheet, finds its files and places its sectors; on failure nullptr,
// with *why the line that says why.
std::unique_ptr<DiscSource> open_cue_source(const char* path, std::string* why);
