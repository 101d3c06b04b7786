// SPDX-License-Identifier: GPL-3.0-or-later
// How many sound bytes each frame's chunk holds: the samples of that
// frame's time, by a running count from the movie's start, so that sound
// and pictures never drift apart. A mono chunk is whole bytes (2 samples
// each); a stereo chunk whole 4-byte groups (4 samples of each channel).
#pragma once

#include <stdint.h>

#include "codec/adpcm_rate.h"

struct SoundLayout {
    bool present = false;
    bool stereo = false;
    AdpcmRate rate = {0, 1};
    unsigned fps = 1;
};

// Samples of each channel from the start through the end of frame count
// - 1: the nearest whole unit of the exact count.
uint64_t sound_samples_through(const SoundLayout& layout, uint64_t frames);

// Bytes of frame f's chunk, both channels together.
uint32_t sound_chunk_bytes(const SoundLayout& layout, uint64_t frame);

// Samples of each channel in frame f's chunk.
uint32_t sound_chunk_samples(const SoundLayout& layout, uint64_t frame);
