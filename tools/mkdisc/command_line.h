// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of tammix-mkdisc.
#pragma once

#include <string>

#include "options.h"
#include "options/command_line.h"

// Fills `options`: run, or exit after --help, --version or a usage error
// (printed).
CommandLineEnd read_mkdisc_options(int argc, char** argv, Options& options);

extern const char USAGE_TEXT[];
