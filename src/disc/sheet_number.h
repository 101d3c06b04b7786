// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers written in the text of an image: cue sheets, cdrdao TOC files,
// CloneCD control files and a CHD's track metadata all read theirs here,
// so that none wraps, and no word that is not a number reads as one.
#pragma once

#include <stdint.h>
#include <string>

// How a sheet writes its numbers: decimal digits only, or (CloneCD) also
// 0x and hex digits.
enum SheetNumberBase { SHEET_DECIMAL, SHEET_DECIMAL_OR_HEX };

// The number the whole word writes, from min to max: digits and nothing
// else (no blank, no plus sign), with a minus sign before them only where
// min is below 0. False, *value untouched, for any other word.
bool read_sheet_number(const std::string& word, int64_t min, int64_t max, int64_t* value,
                       SheetNumberBase base = SHEET_DECIMAL);

// A time written mm:ss:ff (minutes to 99, seconds to 59, frames to 74), in
// frames of 1/75 s. False, with *why, for any other word.
bool read_sheet_msf(const std::string& word, int64_t* frames, std::string* why);
