// SPDX-License-Identifier: GPL-3.0-or-later
// Huffman decoding by a 12-bit look-up: every 12-bit pattern maps to the
// symbol whose code it starts with and that code's length.
#pragma once

#include <stdint.h>

#include "codec/rainbow_tables.h"

enum { HUFFMAN_PEEK_BITS = 12 };

struct HuffmanTable {
    uint8_t symbol[1 << HUFFMAN_PEEK_BITS];
    uint8_t length[1 << HUFFMAN_PEEK_BITS];  // 0: no code starts so
};

// Builds the table of a code list; false when the list's codes do not fit
// 12 bits or overlap.
bool huffman_build(const HuffmanList& list, HuffmanTable& table);

// The four tables of the chip, built once.
struct RainbowHuffman {
    HuffmanTable dc_y, dc_uv, ac_y, ac_uv;
};
const RainbowHuffman& rainbow_huffman();
