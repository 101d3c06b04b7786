// SPDX-License-Identifier: GPL-3.0-or-later
// mixencode's command line.
#pragma once

#include <stdint.h>

#include <string>

#include "options/command_line.h"

enum class SoundChoice { unset, none, mono, stereo };

struct Options {
    std::string input, output;  // input "-": standard input
    std::string like, sound_from, audio, pace;
    std::string subtitles, graph;  // --subtitles, --vf
    bool fit = false;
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
    bool reencode_all = false;  // with --like, no strip keeps the original's bytes
};

// Fills options from the arguments: run, or exit after --help, --version or
// a usage error (printed).
CommandLineEnd read_options(int argc, char** argv, Options& options);

extern const char MIXENCODE_HELP[];
