// SPDX-License-Identifier: GPL-3.0-or-later
// The track table (tammix --tracks): the disc as its layout places it, one
// line per track, so that a block can be found or converted between images.
#pragma once

#include <string>

struct DiscLayout;

// The table: a heading, one line per track (number, type, first sector
// with its pregap, INDEX 01, last sector, length, the file it comes from),
// then the lead-out. Pure text.
std::string track_table(const DiscLayout& layout);
