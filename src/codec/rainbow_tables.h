// SPDX-License-Identifier: GPL-3.0-or-later
// The video chip's fixed tables: its four Huffman code lists in canonical
// (JPEG DHT) form, the zigzag order, the end-of-block code outside the
// canonical code space of both AC tables.
#pragma once

#include <stdint.h>

struct HuffmanList {
    uint8_t bits[16];       // codes of length 1 .. 16
    const uint8_t* values;  // symbols in code order
    int count;
    bool has_eob;  // AC tables: symbol 00 is the 5-bit code 11111
};

extern const HuffmanList HUFFMAN_DC_Y;
extern const HuffmanList HUFFMAN_DC_UV;
extern const HuffmanList HUFFMAN_AC_Y;
extern const HuffmanList HUFFMAN_AC_UV;

enum {
    RAINBOW_EOB_CODE = 0x1F,
    RAINBOW_EOB_LENGTH = 5,
    RAINBOW_SYMBOL_EOB = 0x00,
    RAINBOW_SYMBOL_ZRL = 0x10,
    RAINBOW_SYMBOL_NULL_RUN = 0x0F,  // DC-Y: skipped macroblocks follow
    RAINBOW_SYMBOL_RESCALE = 0x10,   // DC-Y 10..1F: rescale by the low nibble
};

// Natural index (8 x row + column) of zigzag position 0 .. 63.
extern const uint8_t ZIGZAG[64];
