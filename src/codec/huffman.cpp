// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/huffman.h"

#include <string.h>

namespace {

// Calls give(code, length, symbol) for each code of the list in code
// order, then for the end-of-block code of an AC list; false as soon as
// give does, or when the list and its lengths do not agree.
template <typename Give> bool each_code(const HuffmanList& list, Give give)
{
    // Canonical assignment: codes count up within a length and double when
    // the length grows.
    unsigned code = 0;
    int next = 0;
    for (int length = 1; length <= 16; length++) {
        for (int i = 0; i < list.bits[length - 1]; i++) {
            if (next >= list.count || !give(code, length, list.values[next]))
                return false;
            next++;
            code++;
        }
        code <<= 1;
    }
    if (next != list.count)
        return false;
    if (list.has_eob && !give(RAINBOW_EOB_CODE, RAINBOW_EOB_LENGTH, RAINBOW_SYMBOL_EOB))
        return false;
    return true;
}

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

// The chip's four lists made into tables by build.
template <typename Four, typename Build> Four four_tables(Build build)
{
    Four tables;
    build(HUFFMAN_DC_Y, tables.dc_y);
    build(HUFFMAN_DC_UV, tables.dc_uv);
    build(HUFFMAN_AC_Y, tables.ac_y);
    build(HUFFMAN_AC_UV, tables.ac_uv);
    return tables;
}

}  // namespace

bool huffman_build(const HuffmanList& list, HuffmanTable& table)
{
    memset(&table, 0, sizeof table);
    return each_code(
        list, [&table](unsigned code, int length, uint8_t symbol) { return place(table, code, length, symbol); });
}

bool huffman_codes(const HuffmanList& list, HuffmanCodes& codes)
{
    codes = HuffmanCodes();
    return each_code(list, [&codes](unsigned code, int length, uint8_t symbol) {
        if (code >= (1u << length))
            return false;
        codes.of[symbol] = {static_cast<uint16_t>(code), static_cast<uint8_t>(length)};
        return true;
    });
}

const RainbowHuffman& rainbow_huffman()
{
    static const RainbowHuffman tables = four_tables<RainbowHuffman>(huffman_build);
    return tables;
}

const RainbowCodes& rainbow_codes()
{
    static const RainbowCodes codes = four_tables<RainbowCodes>(huffman_codes);
    return codes;
}
