// SPDX-License-Identifier: GPL-3.0-or-later
// A MIX file on disk, opened once for every program that reads one: checked
// against every rule of the format, its header's fields as the reader
// found them, and its pieces ready to be read frame by frame.
#pragma once

#include <sys/stat.h>

#include <string>

#include "mix/mix_pieces.h"
#include "mix/mix_reader.h"
#include "mix/mix_report.h"

struct MixFile {
    mix::MixReport report;    // valid(): the header's fields and the counts
    MixPieces pieces;         // holds the file open until mix_file_close
    struct stat status = {};  // what the open found: the kind of file, its device and inode
};

// Opens the MIX file at path, a file on disk only (its pieces are read by
// offset, and a FIFO or a device is never waited on), checks it as mixinfo
// does and opens its pieces. False, with why a whole line's reason ("PATH:
// cannot open: ...", "PATH: cannot read: ...", "PATH: not a valid MIX file:
// ..."), when it cannot; nothing is then left open.
// With MixCheck::pieces_read_later, the bytes of the pieces are left to
// the caller's reads (mix_reader.h).
bool mix_file_open(MixFile& file, const std::string& path, std::string& why,
                   mix::MixCheck check = mix::MixCheck::every_byte);
void mix_file_close(MixFile& file);

// Whether the file's sound is stereo (header byte 39, bit 7).
bool mix_file_stereo(const MixFile& file);
