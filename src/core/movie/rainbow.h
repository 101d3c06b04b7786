// SPDX-License-Identifier: GPL-3.0-or-later
// Counting the segments ("RAINBOW blocks") of the first frame's video
// chunk. A chunk is 2 bytes not examined, then segments: a big-endian
// 16-bit length L, L body bytes, bytes other than 0xFF, the 0xFF end
// marker, one byte not examined. Every segment start is counted, also one
// that the end of the chunk cuts short, so the count is at least 1.
#pragma once

#include <stdint.h>

// The count as a scan fed with the chunk piece by piece, so that a chunk
// larger than the work buffer is counted over all its bytes.
struct RainbowCounter {
    uint8_t count;  // modulo 256, as the header byte holds it
    uint8_t state;
    uint8_t length_high;
    uint32_t to_skip;  // bytes of the leading pair or the body still to pass
};

void rainbow_begin(RainbowCounter* counter);
void rainbow_feed(RainbowCounter* counter, const uint8_t* bytes, uint32_t n);
