// SPDX-License-Identifier: GPL-3.0-or-later
// Where each sector of a CUE/BIN disc lies: sector numbers (LSN) placed on
// the sheet's files the way the tracks follow one another on the disc.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "disc/cue/cue_sheet.h"
#include "disc/disc_layout.h"

// Lays the sheet's tracks out on its files, whose paths and sizes
// layout->files already holds (one per CueSheet::files entry). False, with
// *why, when the indexes or the files cannot hold the tracks as the sheet
// says.
bool lay_out_cue(const CueSheet& sheet, DiscLayout* layout, std::string* why);
