// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures decoded a batch at a time on a few threads, into the pictures
// one thread decoding them in order would give. A picture whose first
// strip loads the quantiser tables starts afresh; one that does not goes
// on from the state its predecessor left, on the same thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "codec/strip_decoder.h"

struct PictureJob {
    std::vector<uint8_t> chunk;  // the video piece, size bytes of it
    size_t size = 0;
    Picture picture;
    FrameResult result;
};

// Decodes jobs[0] to jobs[count - 1]; state is the chip's before the first
// and becomes its state after the last.
void decode_pictures(RainbowState& state, std::vector<PictureJob>& jobs, size_t count, unsigned threads);
