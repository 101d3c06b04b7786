// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/huffman.h"

#include <string.h>

namespace {

bool place(HuffmanTable& table, unsigned code, int length, uint8_t symbol)
{
    if (length > HUFFMAN_PEEK_BITS || code >= (1u << length))
        return false;
    const unsigned first = code << (HUFFMAN_PEEK_BITS - length);
    const unsigned count = 1u << (HUFFMAN_PEEK_BITS - length);
    for (unsigned i = first; i < first + count; i++) {
        if (table.length[i] != 0)
            return false;
        table.symbol[i] = symbol;
        table.length[i] = static_cast<uint8_t>(length);
    }
    return true;
}

}  // namespace

bool huffman_build(const HuffmanList& list, HuffmanTable& table)
{
    memset(&table, 0, sizeof table);
    // Canonical assignment: codes count up within a length and double when
    // the length grows.
    unsigned code = 0;
    int next = 0;
    for (int length = 1; length <= 16; length++) {
        for (int i = 0; i < list.bits[length - 1]; i++) {
            if (next >= list.count || !place(table, code, length, list.values[next]))
                return false;
            next++;
            code++;
        }
        code <<= 1;
    }
    if (next != list.count)
        return false;
    if (list.has_eob && !place(table, RAINBOW_EOB_CODE, RAINBOW_EOB_LENGTH, RAINBOW_SYMBOL_EOB))
        return false;
    return true;
}

const RainbowHuffman& rainbow_huffman()
{
    static RainbowHuffman tables;
    static bool built = [] {
        huffman_build(HUFFMAN_DC_Y, tables.dc_y);
        huffman_build(HUFFMAN_DC_UV, tables.dc_uv);
        huffman_build(HUFFMAN_AC_Y, tables.ac_y);
        huffman_build(HUFFMAN_AC_UV, tables.ac_uv);
        return true;
    }();
    (void)built;
    return tables;
}
