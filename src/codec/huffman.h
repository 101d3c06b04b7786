// SPDX-License-Identifier: GPL-3.0-or-later
// The chip's Huffman codes both ways: for reading, a 12-bit look-up in
// which every pattern maps to the symbol whose code it starts with and
// that code's length; for writing, each symbol's code.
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

// One symbol's code: its bits at the low end, and how many (0: none).
struct HuffmanCode {
    uint16_t bits = 0;
    uint8_t length = 0;
};

struct HuffmanCodes {
    HuffmanCode of[256];
};

// Every symbol's code of a list; false when its lengths do not hold its
// codes.
bool huffman_codes(const HuffmanList& list, HuffmanCodes& codes);

// The four tables of the chip, built once, for reading and for writing.
struct RainbowHuffman {
    HuffmanTable dc_y, dc_uv, ac_y, ac_uv;
};
const RainbowHuffman& rainbow_huffman();

struct RainbowCodes {
    HuffmanCodes dc_y, dc_uv, ac_y, ac_uv;
};
const RainbowCodes& rainbow_codes();
