// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of a disc image with streams put into it, held against its
// source sector by sector.
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

// The sectors of one place: its first sector number and how many.
using SectorPlace = std::pair<int32_t, int32_t>;

// Fails the test unless every sector of `copy` outside the places is the
// one `source` holds, and every sector in them keeps the source's sync,
// header and subheader with EDC and parity right, by ECMA-130 and by the
// CHD reader's parity code; and unless some sector in them changed. Both
// images are plain files of sector_size-byte sectors (2352, or 2048 for an
// ISO image, whose sectors have no parity), the first of them sector
// number file_shift.
void expect_only_places_changed(const std::vector<unsigned char>& source, const std::vector<unsigned char>& copy,
                                int sector_size, int32_t file_shift, const std::vector<SectorPlace>& places);
