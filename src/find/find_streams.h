// SPDX-License-Identifier: GPL-3.0-or-later
// The streams on the opened disc, found by structure: the data tracks read
// once, forwards, one sector per request through the CD-ROM operations
// handed in;
// and the stream that begins at one given block, by the same evidence.
#pragma once

#include <stdint.h>

#include <vector>

#include "base/cd_service.h"
#include "disc/disc_source.h"
#include "find/scanner.h"

struct FoundStreams {
    uint64_t sectors = 0;  // sectors of the data tracks read
    std::vector<Candidate> candidates;
    std::vector<int32_t> unreadable;  // sectors that could not be read, in order
};

// Scans the tracks; `progress` (may be null) is told every few sectors
// how many of the total have been read. A sector that cannot be read is
// noted and passed over: no chain begins in it, one whose next record
// begins in it ends there, and the rest go on.
void find_streams(const CdService* cd, const std::vector<TrackRange>& tracks, uint32_t min_frames,
                  void (*progress)(uint64_t done, uint64_t total), FoundStreams* found);

enum class StreamAt { movie, none, read_error };

// Whether a stream of at least min_frames frames begins at the first byte
// of block, one of the tracks' sectors, as the scan would take it there:
// records that chain and a first picture that begins as RAINBOW strips.
// The movie's records follow the chain to its end, read only where the
// chain takes bytes (its headers, the first bytes of each picture, the
// sound and the strips it checks): a sector between them that cannot be
// read is not met here. *failed_sector is set on a read error.
StreamAt find_stream_at(const CdService* cd, const std::vector<TrackRange>& tracks, int32_t block, uint32_t min_frames,
                        Candidate* movie, int32_t* failed_sector);

// The blocks where the scan lists a movie: each candidate's and its split
// places'.
std::vector<int32_t> listed_blocks(const std::vector<Candidate>& candidates);
