// SPDX-License-Identifier: GPL-3.0-or-later
// ADPCM for the sound chip from 16-bit samples: each code the one, of those
// whose change comes near the sample, that with the best code after it
// decodes nearest; the decoder's own state is carried along.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "codec/adpcm_decoder.h"

// Encodes an even number of samples into samples / 2 bytes, low nibble first.
std::vector<uint8_t> adpcm_encode(AdpcmChannel& channel, const int16_t* samples, size_t count);
