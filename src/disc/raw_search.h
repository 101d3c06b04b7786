// SPDX-License-Identifier: GPL-3.0-or-later
// Raw 2352-byte sectors in a file that no sheet describes: such a file
// cannot be read without the sheet that says where its tracks lie.
#pragma once

#include <stdint.h>
#include <string>

#include "disc/file_head.h"

// What to give instead of such a file.
extern const char* const RAW_IMAGE_NEEDS_SHEET;

// True when the file's first bytes are a raw sector's sync pattern.
bool begins_with_raw_sector(const FileHead& file, std::string* why);

// True when raw sectors begin at some multiple of 2352 bytes near the start
// of the file; false with *why set when it cannot be read.
bool holds_raw_sectors(const FileHead& file, std::string* why);
