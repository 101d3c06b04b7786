// SPDX-License-Identifier: GPL-3.0-or-later
// What `cdrdao show-toc` makes of a TOC file: the peer the reader is
// checked against.
#pragma once

#include <string>
#include <vector>

// One track as show-toc prints it, in sectors from its 00:00:00.
struct ShownTrack {
    int pregap = 0, start = -1, end = -1;
    std::vector<int> indexes;  // INDEX 2 on
};

// Runs show-toc on `toc` in folder `dir`. False when cdrdao refuses the
// file (it says ERROR even where its exit status is 0); *said is what it
// wrote to standard error.
bool show_toc(const std::string& dir, const std::string& toc, std::vector<ShownTrack>* tracks, std::string* said);
