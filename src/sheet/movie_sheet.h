// SPDX-License-Identifier: GPL-3.0-or-later
// A MIX file's contact sheet, decoded and written in the calling process:
// for a program that makes sheets of the movies it has just written.
#pragma once

#include <stdint.h>

#include <string>

struct MovieSheetFacts {
    uint64_t frames = 0;
    unsigned fps = 0;
    uint8_t sound_mode = 0;  // header byte 39
    uint64_t damaged_frames = 0;
    uint64_t sound_bytes = 0;  // of one channel, as mixdecode plays it
};

// Decodes the movie at mix_path and writes its contact sheet to png_path,
// titled first_line and then the header's facts (sheet_title). False with
// why (a whole line's reason) when the file is refused or the sheet cannot
// be written; a damaged frame is drawn as decoded and counted in facts.
bool movie_sheet_write(const std::string& mix_path, const std::string& png_path, const std::string& first_line,
                       MovieSheetFacts& facts, std::string& why);
