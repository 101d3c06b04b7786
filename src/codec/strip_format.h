// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of a video chunk: strips, each opened by a 4-byte header
// (marker FF, type, size big-endian), and the block order of a macroblock.
#pragma once

enum {
    STRIP_MARKER = 0xFF,
    STRIP_DCT_TABLES = 0xFF,  // loads both quantiser tables first
    STRIP_DCT = 0xF8,
    STRIP_PALETTE_4 = 0xF0,  // F0..F3: 4, 3, 2, 1 bits of run length
    STRIP_PALETTE_1 = 0xF3,
    STRIP_HEADER_SIZE = 4,
    QUANT_TABLE_BYTES = 64,
    // The correct convention: the dummy word the size counts, and the
    // guard bytes after it that it does not.
    STRIP_DUMMY_WORD_BYTES = 2,
    STRIP_GUARD_BYTES = 6,
};

// Whether a strip header's second byte names a strip type.
inline bool strip_type_known(unsigned type)
{
    return type == STRIP_DCT_TABLES || type == STRIP_DCT || (type >= STRIP_PALETTE_4 && type <= STRIP_PALETTE_1);
}

// Where luma block 0 .. 3 of a macroblock starts in its plane: down the
// left column first, then the right one.
inline int luma_block_offset(int block, int stride)
{
    return (block & 1) * 8 * stride + (block >> 1) * 8;
}
