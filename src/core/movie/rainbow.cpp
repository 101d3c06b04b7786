// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/movie/rainbow.h"

enum RainbowState {
    PASS_LEADING,  // the two bytes before the first segment
    LENGTH_HIGH,   // the first segment's length, high byte
    LENGTH_LOW,
    PASS_BODY,
    FIND_MARKER,   // bytes up to the 0xFF end marker
    PASS_AFTER,    // the byte after the marker
    NEXT_SEGMENT,  // a byte here starts (and counts) another segment
};

void rainbow_begin(RainbowCounter* counter)
{
    counter->count = 1;  // the segment at offset 2 counts even if cut short
    counter->state = PASS_LEADING;
    counter->length_high = 0;
    counter->to_skip = 2;
}

void rainbow_feed(RainbowCounter* counter, const uint8_t* bytes, uint32_t n)
{
    uint32_t i = 0;
    while (i < n) {
        switch (counter->state) {
        case PASS_LEADING:
        case PASS_BODY: {
            uint32_t step = n - i < counter->to_skip ? n - i : counter->to_skip;
            i += step;
            counter->to_skip -= step;
            if (counter->to_skip == 0) {
                counter->state = counter->state == PASS_LEADING ? LENGTH_HIGH : FIND_MARKER;
            }
            break;
        }
        case NEXT_SEGMENT:
            counter->count = static_cast<uint8_t>(counter->count + 1);
            counter->length_high = bytes[i++];
            counter->state = LENGTH_LOW;
            break;
        case LENGTH_HIGH:
            counter->length_high = bytes[i++];
            counter->state = LENGTH_LOW;
            break;
        case LENGTH_LOW:
            counter->to_skip = 256u * counter->length_high + bytes[i++];
            counter->state = counter->to_skip == 0 ? FIND_MARKER : PASS_BODY;
            break;
        case FIND_MARKER:
            while (i < n && bytes[i] != 0xFF) {
                ++i;
            }
            if (i < n) {
                ++i;
                counter->state = PASS_AFTER;
            }
            break;
        case PASS_AFTER:
            ++i;
            counter->state = NEXT_SEGMENT;
            break;
        }
    }
}
