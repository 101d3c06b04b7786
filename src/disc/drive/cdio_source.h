// SPDX-License-Identifier: GPL-3.0-or-later
// What libcdio reads for tammix: CD-ROM drives.
#pragma once

#include <memory>
#include <string>

#include "disc/disc_source.h"

// Opens a drive (nullptr: the first one libcdio finds), or an image
// libcdio reads; on failure nullptr, with *why the line that says why.
std::unique_ptr<DiscSource> open_cdio_source(const char* path, std::string* why);
