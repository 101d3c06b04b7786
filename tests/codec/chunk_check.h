// SPDX-License-Identifier: GPL-3.0-or-later
// The decoders under arbitrary bytes: a video chunk decoded twice through
// one state (the tables carry over) and the same bytes as ADPCM in both
// models. Returns what is wrong, or "" when every invariant holds.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// Byte 0: the strip count (low 4 bits, plus 1); byte 1: the null colour's
// luma; the rest is the chunk.
std::string check_chunk(const uint8_t* data, size_t size);
