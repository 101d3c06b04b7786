// SPDX-License-Identifier: GPL-3.0-or-later
// Nero (NRG) images, as the table of formats knows them.
#pragma once

#include <memory>
#include <string>

#include "disc/disc_source.h"
#include "disc/file_head.h"

// True when the file ends with a Nero image's footer.
bool holds_nrg_image(const FileHead& file, std::string* why);

// Reads the image's chunks and places its sectors; on failure nullptr,
// with *why the line that says why.
std::unique_ptr<DiscSource> open_nrg_source(const char* path, std::string* why);
