// SPDX-License-Identifier: GPL-3.0-or-later
// The chip's four Huffman tables, for reading and for writing, against the
// codes the fact sheet writes out.
#include <gtest/gtest.h>

#include "codec/huffman.h"

namespace {

TEST(HuffmanTables, EveryTwelveBitPatternHasACode)
{
    const HuffmanList* lists[] = {&HUFFMAN_DC_Y, &HUFFMAN_DC_UV, &HUFFMAN_AC_Y, &HUFFMAN_AC_UV};
    for (const HuffmanList* list : lists) {
        int total = 0;
        for (int b : list->bits) {
            total += b;
        }
        EXPECT_EQ(total, list->count);
        HuffmanTable table;
        ASSERT_TRUE(huffman_build(*list, table));
        for (int i = 0; i < 4096; i++) {
            ASSERT_NE(table.length[i], 0) << i;
        }
    }
    // Codes the sheet writes out.
    const RainbowHuffman& h = rainbow_huffman();
    EXPECT_EQ(h.dc_y.symbol[0xF60], 0x0F);  // 1111011
    EXPECT_EQ(h.dc_y.length[0xF60], 7);
    EXPECT_EQ(h.dc_y.symbol[0xFA0], 0x14);   // 111110100
    EXPECT_EQ(h.ac_y.symbol[0xF80], 0x00);   // 11111: EOB
    EXPECT_EQ(h.ac_y.symbol[0xF77], 0xF1);   // 111101110111
    EXPECT_EQ(h.ac_y.symbol[0xEF0], 0x09);   // 11101111000
    EXPECT_EQ(h.ac_y.symbol[0xF7F], 0x10);   // 111101111111: ZRL
    EXPECT_EQ(h.ac_uv.symbol[0xF10], 0x06);  // 111100010000
    EXPECT_EQ(h.ac_uv.symbol[0xEE0], 0x32);  // 111011100
    EXPECT_EQ(h.dc_uv.symbol[0xFF0], 0x09);  // 11111111
}

TEST(HuffmanTables, WrittenCodesReadBackAsTheirSymbols)
{
    const RainbowHuffman& read = rainbow_huffman();
    const RainbowCodes& write = rainbow_codes();
    const struct {
        const HuffmanList* list;
        const HuffmanTable* table;
        const HuffmanCodes* codes;
    } tables[] = {{&HUFFMAN_DC_Y, &read.dc_y, &write.dc_y},
                  {&HUFFMAN_DC_UV, &read.dc_uv, &write.dc_uv},
                  {&HUFFMAN_AC_Y, &read.ac_y, &write.ac_y},
                  {&HUFFMAN_AC_UV, &read.ac_uv, &write.ac_uv}};
    for (const auto& t : tables) {
        int coded = 0;
        for (int symbol = 0; symbol < 256; symbol++) {
            const HuffmanCode code = t.codes->of[symbol];
            if (code.length == 0)
                continue;
            coded++;
            const unsigned peek = code.bits << (HUFFMAN_PEEK_BITS - code.length);
            EXPECT_EQ(t.table->symbol[peek], symbol);
            EXPECT_EQ(t.table->length[peek], code.length);
        }
        EXPECT_EQ(coded, t.list->count + (t.list->has_eob ? 1 : 0));
    }
    // Codes the sheet writes out.
    EXPECT_EQ(write.dc_y.of[0x0F].bits, 0x7B);  // 1111011: null run
    EXPECT_EQ(write.dc_y.of[0x0F].length, 7);
    EXPECT_EQ(write.ac_y.of[0x00].bits, 0x1F);  // 11111: EOB
    EXPECT_EQ(write.ac_y.of[0x00].length, 5);
    EXPECT_EQ(write.ac_y.of[0xF1].bits, 0xF77);   // 111101110111
    EXPECT_EQ(write.ac_uv.of[0x32].bits, 0x1DC);  // 111011100
    EXPECT_EQ(write.dc_uv.of[0x09].bits, 0xFF);   // 11111111
}

}  // namespace
