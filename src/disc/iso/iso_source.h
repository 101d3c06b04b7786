// SPDX-License-Identifier: GPL-3.0-or-later
// Plain ISO images, as the table of formats knows them.
#pragma once

#include <memory>
#include <string>

#include "disc/disc_source.h"
#include "disc/file_head.h"

// True when the file holds an ISO 9660 volume descriptor, or whole
// 2048-byte sectors none of which is raw.
bool holds_iso_image(const FileHead& file, std::string* why);

// Opens it as one data track of 2048-byte sectors; on failure nullptr,
// with *why the line that says why.
std::unique_ptr<DiscSource> open_iso_source(const char* path, std::string* why);
