// SPDX-License-Identifier: GPL-3.0-or-later
// mixencode's command line.
#pragma once

#include <stdint.h>

#include <string>

enum class SoundChoice { unset, none, mono, stereo };

struct Options {
    std::string input, output;  // input "-": standard input
    std::string like, sound_from, audio, pace;
    bool size_given = false;
    uint64_t size = 0;
    bool max_rate_given = false;
    uint64_t max_rate = 0;
    int scale = -1;                               // -1: a budget decides
    unsigned fps = 0, height = 0, rate_code = 0;  // 0: not given
    SoundChoice sound = SoundChoice::unset;
    bool null_given = false;
    uint8_t null_y = 0, null_u = 128, null_v = 128;
    unsigned threads = 1;
};

enum class ParseOutcome { run, help, version, error };

// Fills options from the arguments; on error, why says what is wrong.
ParseOutcome parse_options(int argc, char** argv, Options& options, std::string& why);

extern const char MIXENCODE_USAGE[];
extern const char MIXENCODE_HELP[];
