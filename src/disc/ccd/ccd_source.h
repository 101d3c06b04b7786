// SPDX-License-Identifier: GPL-3.0-or-later
// CloneCD sets (.ccd, .img, .sub), as the table of formats knows them.
#pragma once

#include <memory>
#include <string>

#include "disc/disc_source.h"
#include "disc/file_head.h"

// True when the file begins with a CloneCD control file's [CloneCD]
// section.
bool holds_ccd_sheet(const FileHead& file, std::string* why);

// Reads the control file and places the sectors of its .img file; on
// failure nullptr, with *why the line that says why.
std::unique_ptr<DiscSource> open_ccd_source(const char* path, std::string* why);
