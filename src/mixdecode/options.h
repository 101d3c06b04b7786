// SPDX-License-Identifier: GPL-3.0-or-later
// mixdecode's command line.
#pragma once

#include <stdint.h>

#include <string>

#include "options/command_line.h"

struct Options {
    std::string input;
    std::string y4m, wav, png_dir, sheet;  // empty: not wanted; "-": standard output
    std::string video;                     // .mkv, .mp4, or "-": Matroska on standard output
    std::string title;                     // the sheet's first title line; empty: the file's name
    bool frames_given = false;
    uint32_t first = 1, last = 0;  // 1-based, inclusive
    unsigned fps = 0;              // for the Y4M and the sheet; 0: the header's
    uint8_t null_y = 0, null_u = 128, null_v = 128;
    bool codec1522 = false;
    unsigned threads = 1;  // pictures decoded side by side
};

// Fills options from the arguments: run, or exit after --help, --version or
// a usage error (printed).
CommandLineEnd read_options(int argc, char** argv, Options& options);

extern const char MIXDECODE_HELP[];
