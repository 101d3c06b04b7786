// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a disc: an image, a drive, or the first drive there is.
#pragma once

#include <memory>

#include "disc/disc_formats.h"
#include "disc/disc_source.h"

// Tells what path names (a device, or an image by what it holds first and
// by its extension second) and opens it; nullptr path means the default
// drive. On failure returns nullptr, with *why the line (for the program
// to print) that says which path cannot be opened and why.
std::unique_ptr<DiscSource> open_disc_source(const char* path, std::string* why);

// The format whose test claims the open file fd of `size` bytes, nullptr
// when none does; *why says what the file seems to be when that is an image
// tammix does not read, or why it cannot be read.
const DiscFormat* format_by_content(int fd, int64_t size, std::string* why);
