// SPDX-License-Identifier: GPL-3.0-or-later
// CHD images (chdman createcd) read in place: the sectors of the cue sheet
// they were made from, decompressed a hunk at a time.
#pragma once

#include <memory>
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <sys/types.h>

#include "disc/disc_source.h"
#include "disc/file_head.h"

// True when the file begins with a CHD's magic.
bool holds_chd_image(const FileHead& file, std::string* why);

// Reads the header, the map and the track metadata; on failure nullptr,
// with *why the line that says why.
std::unique_ptr<DiscSource> open_chd_source(const char* path, std::string* why);

// Reads the stored bytes of one hunk; tests point it elsewhere to count
// what is read.
extern ssize_t (*chd_hunk_pread)(int fd, void* buffer, size_t size, int64_t offset);
