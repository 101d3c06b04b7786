// SPDX-License-Identifier: GPL-3.0-or-later
// What a movie of content=testcard holds, made by the test encoder: the
// test card as RAINBOW video chunks and a tone as ADPCM sound, so that the
// movie decodes into pictures and sound one can look at and listen to.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "codec/adpcm_encoder.h"

// The video chunks of the first min(frames, TEST_CARD_CYCLE) pictures;
// frame i of the movie shows chunk i % size().
std::vector<std::vector<uint8_t>> encode_test_card(uint32_t frames);

// The tone so far: the encoder's state of each channel and the samples done.
struct Tone {
    AdpcmChannel channels[2];
    uint64_t samples = 0;
};

// The next `bytes` of the tone (two samples a byte): mono, or stereo in
// groups of 4 bytes, 2 of the left channel then 2 of the right.
void tone_chunk(Tone& tone, bool stereo, uint8_t* out, size_t bytes);
