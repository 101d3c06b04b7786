// SPDX-License-Identifier: GPL-3.0-or-later
// The contact sheet's layout, labels and title; the colour matrix.
#include <gtest/gtest.h>

#include <vector>

#include "sheet/colour.h"
#include "sheet/contact_sheet.h"

namespace {

TEST(ContactSheet, LabelsGiveFrameAndTime)
{
    EXPECT_EQ(sheet_label(1, 15), "1 0:00.00");
    EXPECT_EQ(sheet_label(16, 15), "16 0:01.00");
    EXPECT_EQ(sheet_label(23, 15), "23 0:01.46");
    EXPECT_EQ(sheet_label(901, 15), "901 1:00.00");
    EXPECT_EQ(sheet_label(7, 0), "7");
}

struct SheetCase {
    uint32_t first, last;
    uint32_t every;
    int columns, rows;
};

class SheetLayout : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetLayout, AtMostSixtyCellsSixToARow)
{
    const SheetCase& c = GetParam();
    ContactSheet s;
    sheet_start(s, c.first, c.last, 240, 15);
    EXPECT_EQ(s.every, c.every);
    EXPECT_EQ(s.columns, c.columns);
    EXPECT_EQ(s.rows, c.rows);
    EXPECT_TRUE(sheet_wants(s, c.first));
    EXPECT_EQ(sheet_wants(s, c.first + 1), c.every == 1);
    EXPECT_EQ(s.rgb.size(), static_cast<size_t>(s.width) * s.height * 3);
    // Every frame it wants has a cell inside the image.
    std::vector<uint8_t> rgb(256 * 240 * 3, 200);
    for (uint32_t f = c.first; f <= c.last; f++) {
        if (sheet_wants(s, f)) {
            sheet_add(s, f, rgb, 240);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, SheetLayout,
                         ::testing::Values(SheetCase{1, 1, 1, 1, 1}, SheetCase{1, 4, 1, 4, 1},
                                           SheetCase{1, 60, 1, 6, 10}, SheetCase{1, 61, 2, 6, 6},
                                           SheetCase{1, 3000, 50, 6, 10}, SheetCase{100, 219, 2, 6, 10}));

TEST(Colour, FullRangeBt601)
{
    uint8_t rgb[3];
    ycbcr_to_rgb(128, 128, 128, rgb);
    EXPECT_EQ(rgb[0], 128);
    EXPECT_EQ(rgb[1], 128);
    EXPECT_EQ(rgb[2], 128);
    // Pure red as the encoder's forward matrix gives it: Y 76, U 85, V 255.
    ycbcr_to_rgb(76, 85, 255, rgb);
    EXPECT_EQ(rgb[0], 254);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
    ycbcr_to_rgb(255, 255, 0, rgb);  // clamped
    EXPECT_EQ(rgb[0], 76);
    EXPECT_EQ(rgb[1], 255);
    EXPECT_EQ(rgb[2], 255);
}

}  // namespace
