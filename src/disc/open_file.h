// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the files an image is made of.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <sys/types.h>

// Opens a regular file for reading and tells its size. False, with the
// reason in *why and *fd at -1, when it cannot be opened or is no
// regular file ("it is a FIFO, not a regular file"). Never waits for a
// writer, as opening a FIFO would.
bool open_regular_file(const std::string& path, int* fd, int64_t* size, std::string* why);

// What a file of this mode is, for messages: "a FIFO", "a socket", "a
// character device", and so on.
const char* file_type_name(mode_t mode);

// Reads a sheet (a cue sheet, a TOC file, a CloneCD control file: a few
// kilobytes of text) whole into *text. False, with *why, when it cannot be
// read, or when it is far too large to be one ("too large for a <what>").
bool read_sheet_file(const char* path, const char* what, std::string* text, std::string* why);

// Reads up to n bytes at `offset` of fd into out, *got telling how many
// came (fewer at the end of the file). False, with *why, when the read
// fails.
bool read_file_at(int fd, int64_t offset, void* out, size_t n, size_t* got, std::string* why);
