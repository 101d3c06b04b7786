// SPDX-License-Identifier: GPL-3.0-or-later
// The sound chip's 4-bit ADPCM: two codes a byte, the low nibble first,
// each moving a 15-bit predictor by a step times (magnitude + 1).
#pragma once

#include <stddef.h>
#include <stdint.h>

// One channel's decoder state; a fresh value is the chip's reset state.
struct AdpcmChannel {
    int predictor = 0;  // -16384 .. 16383
    int index = 0;      // into the step table, 0 .. 48
};

enum class AdpcmModel {
    chip,       // output 2 x predictor
    codec1522,  // the model of a faulty official encoder: last step 1522,
                // twice the delta, the predictor itself as output
};

// Decodes the 2 x size codes of bytes into out (2 x size samples).
void adpcm_decode(AdpcmChannel& channel, AdpcmModel model, const uint8_t* bytes, size_t size, int16_t* out);

// One code, for the tests and the encoder: the sample it gives.
int16_t adpcm_decode_code(AdpcmChannel& channel, AdpcmModel model, unsigned code);

// The step for an index, and how a magnitude moves the index.
int adpcm_step(AdpcmModel model, int index);
int adpcm_index_change(unsigned magnitude);
