// SPDX-License-Identifier: GPL-3.0-or-later
// A Nero (NRG) disc-at-once image of the disc a single-BIN cue sheet
// describes: the 150 sectors before sector 0 (zeros), the BIN's sectors,
// then a CUEX chunk (the table of contents), a DAOX chunk (each track's
// sector size, Nero's mode code and its place in the file), END! and the
// NER5 footer that points at the first chunk.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// The image of `bin` (raw 2352-byte sectors from sector 0) as `cue_sheet`
// lays it out: AUDIO, MODE1/2352 and MODE2/2352 tracks, INDEX 00 and 01
// lines, one FILE. Empty when the sheet holds anything else. With
// data_code_zero its data tracks carry Nero's mode code 0 (Mode 1, 2048
// bytes) with 2352-byte sectors, as some writers store them, instead of
// the code of raw Mode 1 or Mode 2 sectors.
std::vector<unsigned char> nrg_of_cue(const std::string& cue_sheet, const std::vector<unsigned char>& bin,
                                      bool data_code_zero = false);

// Where the body of the chunk `id` begins in `image`, 0 when there is none.
size_t nrg_chunk_body(const std::vector<unsigned char>& image, const char* id);

// The DAOX chunk's entries: the size of one, where the first begins in the
// chunk's body, and where a track's INDEX 01 offset lies in its entry.
enum { NRG_DAOX_TRACK = 42, NRG_DAOX_FIRST_TRACK = 22, NRG_DAOX_INDEX1 = 26 };
