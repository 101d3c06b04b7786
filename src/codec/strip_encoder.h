// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures into RAINBOW strips, laid out the way the common encoder lays
// them out: header, the quantiser tables for an FF strip, the entropy
// data, and in the correct convention an alignment byte, a dummy word and
// six guard bytes.
#pragma once

#include <stdint.h>

#include <vector>

#include "codec/bit_writer.h"
#include "codec/picture.h"

enum class StripConvention { correct, legacy };

// type FF or F8; tables: 128 bytes for FF (luma, then chroma), else null.
std::vector<uint8_t> strip_assemble(uint8_t type, const uint8_t* tables, const BitWriter& entropy,
                                    StripConvention convention);

// One picture as FF strips with the common base tables, each opening with
// a rescale code of scale 0 (finest) .. 15: the picture's video chunk.
std::vector<uint8_t> encode_picture(const Picture& picture, int scale);
