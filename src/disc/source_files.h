// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a file is one of a disc's: writing it would destroy the disc
// being read.
#pragma once

#include "disc/disc_source.h"

// True when name is `chosen` (the image, cue sheet or TOC the source was
// opened from; may be null) or one of the image files `source` reads (may
// be null: not open).
bool source_holds_file(const char* chosen, const DiscSource* source, const char* name);
