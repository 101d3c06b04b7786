// SPDX-License-Identifier: GPL-3.0-or-later
// A Nero (NRG) image of a disc of one data track, as little of the format
// as libcdio needs to open it: the sectors from the disc's first (150
// before sector 0, zeros here), then a CUEX chunk (the table of contents),
// a DAOX chunk (the track's place in the file), END! and the NER5 footer
// that points at the first chunk.
#pragma once

#include <stdint.h>

#include <vector>

// The image of raw 2352-byte sectors `bin`, which begin at sector 0.
std::vector<unsigned char> nrg_of_data_track(const std::vector<unsigned char>& bin);
