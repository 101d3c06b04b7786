// SPDX-License-Identifier: GPL-3.0-or-later
// The copy's places read back before the copy takes its name: every
// sector of a place read from the copy as the converter reads it (through
// the copy's own sheet, its EDC and address checked) must hold the user
// data that was written there.
#pragma once

#include <stdint.h>

#include <string>

#include "disc/disc_source.h"
#include "mixput/disc_copy.h"

// True when every sector of the place reads back from copy as it was
// written. False, with *why naming the first sector that does not.
// `done` is told of the sectors checked.
bool place_reads_back(DiscSource* copy, const MoviePlace& place, void (*done)(int32_t sectors), std::string* why);
