// SPDX-License-Identifier: GPL-3.0-or-later
// The movie a new one takes the place of: found at its block as the scan
// finds movies (frame records that chain, a first picture that begins as
// RAINBOW strips, the sound's own channels), and held against the new
// movie's frame count and sound. The disc is read through cd, its data
// tracks `tracks`.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "base/cd_service.h"
#include "disc/disc_source.h"
#include "mixput/new_stream.h"

// True when a movie begins at block and the new one has its frame count
// and its sound mode. False, with *why naming both sides and the way to
// make the right file, otherwise, or when no movie begins there (naming
// the nearest block the scan lists). On success *bytes is what the
// original's frame records take, read off the same pass, *read the sectors
// of the chain it read (ascending), and *note is set where the sound
// cannot tell whether the original is mono or stereo. The chain is followed
// only where it takes bytes, each sector read alone from source where it
// can be: the other sectors of the place are left to the copy's read of it,
// which must meet every one that does not read (original_unreadable).
bool check_original_movie(const CdService* cd, DiscSource* source, const std::vector<TrackRange>& tracks,
                          const NewStream& movie, int32_t block, uint64_t* bytes, std::vector<int32_t>* read,
                          std::string* why, std::string* note);

// The reason a movie's place cannot be taken when its sector cannot be
// read.
std::string original_unreadable(const NewStream& movie, int32_t block, int32_t sector);
