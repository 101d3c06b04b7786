// SPDX-License-Identifier: GPL-3.0-or-later
// mixput's command line.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "options/command_line.h"

// One movie to put back: the stream at `block` becomes the one of `mix`.
struct PutMovie {
    int32_t block = 0;
    std::string mix;
};

struct PutOptions {
    std::string source;  // --cdrom
    std::string output;  // the CUE sheet to write
    bool force = false;  // write over an existing output
    std::vector<PutMovie> movies;
};

// Fills options from the arguments: run, or exit after --help, --version or
// a usage error (printed).
CommandLineEnd read_put_options(int argc, char** argv, PutOptions* options);

extern const char MIXPUT_HELP[];
