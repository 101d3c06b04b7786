// SPDX-License-Identifier: GPL-3.0-or-later
// What libcdio reads for tammix: CD-ROM drives, and Nero (NRG) images.
#pragma once

#include <memory>
#include <string>

#include "disc/disc_source.h"
#include "disc/file_head.h"

// True when the file ends with a Nero image's footer.
bool holds_nrg_image(const FileHead& file, std::string* why);

// Opens a drive (nullptr: the first one libcdio finds) or an NRG image;
// reports its own failures.
std::unique_ptr<DiscSource> open_cdio_source(const char* path);
