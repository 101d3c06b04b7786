// SPDX-License-Identifier: GPL-3.0-or-later
// CloneCD sets, NRG images and CUE/BIN discs made by the test-disc maker,
// and runs of the real tammix on them.
#pragma once

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "programs.h"

// Runs the maker with these options and OUT = folder/name; answers the
// first movie's block, or -1 (after a test failure) when it fails.
int32_t make_disc(const TempFolder& folder, const std::string& name, const std::vector<std::string>& options);

// One disc the maker writes in two formats, and the frames of its first
// movie.
struct SameDisc {
    const char* name;
    std::vector<std::string> disc;  // maker options
    int frames;
};

inline void PrintTo(const SameDisc& c, std::ostream* out)
{
    *out << c.name;
}
