// SPDX-License-Identifier: GPL-3.0-or-later
// CHD images made by chdman, the peer that defines the format, from discs
// of the test-disc maker.
#pragma once

#include <string>
#include <vector>

#include "programs.h"

// chdman createcd -i cue -o chd, with more chdman options; fails the test
// unless it succeeds.
void make_chd(const TempFolder& folder, const std::string& cue, const std::string& chd,
              const std::vector<std::string>& options);
