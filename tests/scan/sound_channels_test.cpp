// SPDX-License-Identifier: GPL-3.0-or-later
// The sound's own test of its channels, where it must not tell: noise,
// silence and too few bytes. (Speech and tones, which it tells, are in the
// scans of scan_sound_test.cpp and the mixput tests.)
#include <gtest/gtest.h>

#include <stdint.h>

#include <random>
#include <vector>

#include "find/sound_channels.h"

namespace {

TEST(SoundChannels, NoiseSilenceAndTooLittleAreUnknown)
{
    std::mt19937 random(5);
    std::vector<uint8_t> noise(SOUND_TEST_BYTES);
    for (uint8_t& b : noise) {
        b = static_cast<uint8_t>(random());
    }
    // Codes of the smallest steps up and down: the chip's silence.
    std::vector<uint8_t> silence(SOUND_TEST_BYTES);
    for (size_t i = 0; i < silence.size(); i++) {
        silence[i] = i % 2 == 0 ? 0x08 : 0x80;
    }
    std::vector<uint8_t> zeros(SOUND_TEST_LEAST_BYTES - 4, 0);
    for (const std::vector<uint8_t>* bytes : {&noise, &silence, &zeros}) {
        EXPECT_EQ(sound_channels(bytes->data(), bytes->size()), SoundChannels::unknown);
    }
    EXPECT_STREQ(sound_channels_name(SoundChannels::unknown), "unknown");
}

}  // namespace
