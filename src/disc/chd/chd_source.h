// SPDX-License-Identifier: GPL-3.0-or-later
// CHD images (chdman createcd) read in place: the sectors of the cue sheet
// they were made from, decompressed a hunk at a time.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

// Reads the stored bytes of one hunk; tests point it elsewhere to count
// what is read.
extern ssize_t (*chd_hunk_pread)(int fd, void* buffer, size_t size, int64_t offset);
