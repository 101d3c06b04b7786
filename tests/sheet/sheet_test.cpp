// SPDX-License-Identifier: GPL-3.0-or-later
// The contact sheet's layout, labels and title; the colour matrix.
#include <gtest/gtest.h>

#include <vector>

#include "sheet/colour.h"
#include "sheet/contact_sheet.h"
#include "sheet/sheet_title.h"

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

// The rows of the sheet with a pixel of the labels' colour in them.
int lit_rows(const ContactSheet& s, int from, int to)
{
    int rows = 0;
    for (int y = from; y < to; y++) {
        for (int x = 0; x < s.width; x++) {
            if (s.rgb[(static_cast<size_t>(y) * s.width + x) * 3] == 235) {
                rows++;
                break;
            }
        }
    }
    return rows;
}

TEST(ContactSheet, TitleBandAboveTheGrid)
{
    ContactSheet plain, titled;
    sheet_start(plain, 1, 60, 240, 15);
    sheet_start(titled, 1, 60, 240, 15, "Game (Disc 1)  MOVIE1.MIX\n60 frames");
    EXPECT_EQ(plain.title_height, 0);
    EXPECT_GT(titled.title_height, 0);
    EXPECT_EQ(titled.height, plain.height + titled.title_height);
    EXPECT_EQ(titled.width, plain.width);
    // Two lines of seven rows each, drawn in the band.
    EXPECT_EQ(lit_rows(titled, 0, titled.title_height), 14);
    // A line longer than the sheet is broken where it ends, not cut off:
    // a one-cell sheet holds 22 characters a line.
    ContactSheet narrow;
    sheet_start(narrow, 1, 1, 240, 15, std::string(50, 'A'));
    EXPECT_EQ(lit_rows(narrow, 0, narrow.title_height), 3 * 7);
    // The grid's cells start below the band.
    std::vector<uint8_t> white(256 * 240 * 3, 255);
    sheet_add(titled, 1, white, 240);
    const size_t first_cell = (static_cast<size_t>(titled.title_height + 6) * titled.width + 6) * 3;
    EXPECT_EQ(titled.rgb[first_cell], 255);
    EXPECT_NE(titled.rgb[(static_cast<size_t>(titled.title_height - 1) * titled.width + 6) * 3], 255);
}

TEST(SheetTitle, SaysTheMovieFromItsHeader)
{
    const struct {
        uint64_t frames;
        unsigned fps;
        uint8_t sound;
        const char* title;
    } cases[] = {
        {30, 15, 0x00, "M.MIX\n30 frames  15 fps  no sound  2.00 s"},
        {900, 15, 0x83, "M.MIX\n900 frames  15 fps  stereo 15780 Hz  60.00 s"},
        {7, 0, 0x80 | 0x05, "M.MIX\n7 frames  0 fps  stereo, unknown rate"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sheet_title("M.MIX", c.frames, c.fps, c.sound), c.title);
}

}  // namespace
