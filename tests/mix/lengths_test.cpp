// SPDX-License-Identifier: GPL-3.0-or-later
// The lengths of pictures and sound, the sound byte's text, and the one
// rate sound is counted at.
#include <gtest/gtest.h>

#include "mix/mix_format.h"
#include "mix/movie_lengths.h"
#include "mix/sound_mode.h"

namespace {

TEST(MovieLengths, MoreThanOneFramesTimeApartDiffers)
{
    // 30 frames at 30 fps against 1 s of sound at 15734 Hz, give or take.
    EXPECT_FALSE(mix::compare_lengths(30, 30, 15734 + 15734 / 30, 15734).differ);
    EXPECT_TRUE(mix::compare_lengths(30, 30, 15734 + 15734 / 30 + 1, 15734).differ);
    EXPECT_FALSE(mix::compare_lengths(30, 30, 15734 - 15734 / 30, 15734).differ);
    EXPECT_TRUE(mix::compare_lengths(30, 30, 15734 - 15734 / 30 - 1, 15734).differ);
    EXPECT_EQ(mix::compare_lengths(30, 30, 0, 15734).agreeing_fps, 0u);
    EXPECT_EQ(mix::compare_lengths(4000000000u, 1, 1, 31469).agreeing_fps, 0u);
}

TEST(SoundMode, ByteShownAsCodeRateAndChannels)
{
    const struct {
        std::uint8_t byte;
        const char* text;
    } cases[] = {
        {0x00, "0x00 (code 0: no sound)"},           {0x01, "0x01 (code 1: 3945 Hz mono)"},
        {0x03, "0x03 (code 3: 15780 Hz mono)"},      {0x82, "0x82 (code 10: 7890 Hz stereo)"},
        {0x84, "0x84 (code 12: 31560 Hz stereo)"},   {0x80, "0x80 (code 8: unknown rate, stereo)"},
        {0x05, "0x05 (code 5: unknown rate, mono)"}, {0x87, "0x87 (code 15: unknown rate, stereo)"},
        {0x48, "0x48 (no such code, mono)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mix::sound_mode_text(c.byte), c.text);
    }
}

TEST(SoundRates, TheChipPlaysEveryListedCodeAtItsOwnRate)
{
    // 4,500,000 / 143 Hz halved for each code below 4, to the nearest hertz;
    // the command line's code and header byte 39 (stereo in bit 7) alike.
    const struct {
        uint8_t mode;
        uint32_t listed, chip;
    } cases[] = {
        {0, 0, 0}, {1, 3945, 3934}, {2, 7890, 7867}, {3, 15780, 15734},  {4, 31560, 31469},  {5, 0, 0},
        {7, 0, 0}, {8, 0, 0},       {9, 3945, 3934}, {11, 15780, 15734}, {12, 31560, 31469}, {0x83, 15780, 15734},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(sound_rate_hz(c.mode), c.listed);
        EXPECT_EQ(sound_chip_rate_hz(c.mode), c.chip);
    }
}

}  // namespace
