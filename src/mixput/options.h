// SPDX-License-Identifier: GPL-3.0-or-later
// mixput's command line.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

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

enum class PutParse { run, help, version, error };

// Fills options from the arguments; on error, why says what is wrong.
PutParse parse_put_options(int argc, char** argv, PutOptions* options, std::string* why);

extern const char MIXPUT_USAGE[];
extern const char MIXPUT_HELP[];
