// SPDX-License-Identifier: GPL-3.0-or-later
// Data tracks built in memory for the scanner: streams of the movie model
// placed at chosen sectors over a fill of zeros or noise.
#pragma once

#include <stdint.h>

#include <ostream>
#include <utility>
#include <vector>

#include "find/scanner.h"
#include "movie_model.h"

constexpr size_t SECTOR = 2048;

// A track of `sectors` sectors, zero bytes or noise from seed.
std::vector<uint8_t> make_track(size_t sectors, bool noise, uint32_t seed = 7);

// Frames of these (video, audio) sizes, as records, over the track from the
// first byte of `sector`; the rest of the last sector is left as it was
// unless zero_rest.
void place_stream(std::vector<uint8_t>& track, size_t sector, const std::vector<uint8_t>& stream,
                  bool zero_rest = true);

// n frames: video sizes cycling through `videos`, audio all `audio`.
std::vector<std::pair<int, int>> frame_sizes(size_t n, const std::vector<int>& videos, int audio);

// Sectors (rounded up) that a stream of these bytes covers.
size_t sectors_of(size_t bytes);

struct Found {
    int32_t block;
    uint32_t frames;
    bool operator==(const Found& o) const { return block == o.block && frames == o.frames; }
};

inline std::ostream& operator<<(std::ostream& os, const Found& f)
{
    return os << "block " << f.block << " frames " << f.frames;
}

// Scans the tracks in order, the first beginning at sector first_lsn and
// each next one right after the one before; the sectors numbered in
// unreadable are passed to the scanner as sectors that could not be read.
std::vector<Candidate> scan_tracks(const std::vector<std::vector<uint8_t>>& tracks, uint32_t min_frames,
                                   int32_t first_lsn = 1000, const std::vector<int32_t>& unreadable = {});
std::vector<Found> found_of(const std::vector<Candidate>& candidates);
