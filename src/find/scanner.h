// SPDX-License-Identifier: GPL-3.0-or-later
// The scan over the data tracks: every sector that no accepted stream
// covers may begin a chain; chains are followed side by side as the sectors
// arrive, and the earliest one that holds as a movie wins the sectors it
// covers, ending the chains that began inside them.
#pragma once

#include <stdint.h>

#include <deque>
#include <vector>

#include "find/chain.h"
#include "find/sound_channels.h"

// A place where a movie may begin inside a candidate.
struct SplitPlace {
    uint32_t frame;  // frames before it
    int32_t block;
    uint64_t audio_before;  // audio bytes of those frames
};

// A stream found by structure: where it begins and what its frames hold.
struct Candidate {
    int32_t block;
    uint32_t frames;
    uint32_t video_min, video_max;
    uint32_t audio_min, audio_max;
    uint32_t first_audio;
    uint64_t audio_total;  // audio bytes of all its frames
    uint64_t bytes;        // of all its frame records, headers and chunks
    bool stereo_fit;
    // Mono where the chunks cannot be stereo; otherwise as the sound tells.
    SoundChannels channels;
    // Frames that begin at a sector's first byte and could begin a movie of
    // their own, each leaving at least the least frame count on both sides.
    std::vector<SplitPlace> splits;
    bool more_splits;  // further such places were not followed
    // The first sector of its records that could not be read; whether its
    // records end there, as far as the scan can tell.
    bool met_unreadable;
    int32_t unreadable_sector;
    bool cut_by_unreadable;
};

struct Scanner {
    uint32_t min_frames;
    int32_t track_first;       // sector number of the track's first sector
    uint64_t data_end;         // bytes in the track
    uint64_t next_base;        // track byte offset of the next sector
    uint64_t covered_to;       // bytes below this belong to an accepted stream
    std::deque<Chain> chains;  // in the order of their first sectors
    std::vector<Candidate> found;
};

// What a chain that holds as a movie gives the list.
Candidate candidate_of(const Chain& chain, uint32_t min_frames);

void scanner_init(Scanner* scanner, uint32_t min_frames);
// A data track of the sectors first to end - 1 comes next.
void scanner_begin_track(Scanner* scanner, int32_t first, int32_t end);
// The next sector of the track, its 2048 bytes.
void scanner_feed(Scanner* scanner, const uint8_t* sector);
// The next sector of the track could not be read.
void scanner_skip_unreadable(Scanner* scanner);
// The track's data ends: chains still going end with it.
void scanner_end_track(Scanner* scanner);
