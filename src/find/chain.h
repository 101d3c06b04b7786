// SPDX-License-Identifier: GPL-3.0-or-later
// One chain of frame records followed from a sector's first byte, as the
// sectors arrive one by one. A chain keeps no sector bytes: it looks only at
// the four header bytes of each frame where they fall and feeds the segment
// counter with the start of the video chunks that could begin a movie.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "core/movie/rainbow.h"

// The segment walk over the start of a video chunk: it passes when the
// counter has reached the chunk's second segment, or the chunk ended first,
// by the time the first segment must have ended.
struct SegmentCheck {
    uint64_t from;    // track byte offset of the chunk's first byte
    uint32_t length;  // chunk bytes to walk
    uint32_t fed;     // of them, walked so far
    uint32_t chunk_size;
    RainbowCounter counter;
};

// A frame inside a chain that begins at a sector's first byte and could
// itself begin a movie: the chain may be two movies back to back.
struct SplitProbe {
    uint32_t frame;  // frames of the chain before it
    int32_t block;
    uint64_t audio_before;  // audio bytes of the frames before it
    SegmentCheck check;
};

// Audio bytes of counted frames that have not yet arrived.
struct SoundRange {
    uint64_t from, to;  // track byte offsets
};

// Split probes a chain keeps at most; further places are only counted.
constexpr size_t CHAIN_MAX_PROBES = 64;

struct Chain {
    int32_t block;         // sector of the chain's first byte
    uint64_t start;        // its track byte offset
    uint64_t next_header;  // track byte offset of the next frame record,
                           // which is also where the counted frames end
    uint8_t header[8];     // the next record's header and its video chunk's first bytes
    uint8_t header_have;   // of them, taken so far
    bool ended;            // a record broke a rule or passed the data's end
    uint32_t frames;       // records that keep the rules and lie within the data
    uint32_t first_audio;
    uint32_t audio_tolerance;
    uint32_t video_min, video_max, audio_min, audio_max;
    uint64_t audio_total;  // audio bytes of the counted records
    bool stereo_fit;       // every audio chunk could be stereo
    // While it could, the first audio bytes, for the sound's own test of
    // the channels, and the track byte ranges of them still to come.
    std::vector<uint8_t> sound;
    std::vector<SoundRange> sound_due;
    SegmentCheck first;  // over the first frame's video chunk
    std::vector<SplitProbe> probes;
    uint32_t probes_unkept;  // places found once CHAIN_MAX_PROBES were kept
    bool sound_closed;       // an unreadable sector ended the sound kept
    // The first sector of its extent that could not be read; whether the
    // chain ended there, its next record's head in it.
    bool met_unreadable;
    int32_t unreadable_sector;
    bool cut_by_unreadable;
};

// Whether the sector at track byte offset base (of a track of data_end
// bytes) could begin a chain: the cheap test made before one is started.
bool chain_could_start(const uint8_t* sector, uint64_t base, uint64_t data_end);

// A chain that begins at the first byte of the sector at base, whose number
// is block, before any of its bytes are taken; feed it that sector next.
Chain chain_begin(int32_t block, uint64_t base);

// Takes what the chain needs of the sector at track byte offset base: the
// headers that lie in it and the chunk bytes its checks walk. Sectors come
// in order from the chain's first one; only those wholly below
// chain_next_wanted may be left out.
void chain_feed_sector(Chain* chain, const uint8_t* sector, uint64_t base, uint64_t data_end);

// The track byte offset of the first byte the chain still takes: its next
// record's head, the sound it keeps, the chunk bytes its checks walk;
// UINT64_MAX when it takes none. The sectors before the one that holds it
// are nothing to the chain.
uint64_t chain_next_wanted(const Chain& chain);

// The sector at base, whose number is block, could not be read: a chain
// whose next record's head lies in it ends there; one that needs only
// chunk bytes of it goes on, the checks over those bytes taken as passed
// (nothing refutes them) and its sound kept no further.
void chain_skip_unreadable(Chain* chain, uint64_t base, int32_t block);

bool segment_check_done(const SegmentCheck& check);
bool segment_check_passed(const SegmentCheck& check);

// A movie by the rules: enough frames and a first video chunk that parses.
bool chain_accepted(const Chain& chain, uint32_t min_frames);
