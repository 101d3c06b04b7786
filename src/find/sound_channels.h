// SPDX-License-Identifier: GPL-3.0-or-later
// Mono or stereo, told by the sound itself. ADPCM codes move a predictor
// by steps, so a decoding that takes the bytes in the wrong order, or
// gives them to the wrong channel, adds up steps meant for another signal:
// its predictor wanders off towards the limits and stays away from zero,
// where sound read the right way keeps close to its middle. In a stereo
// chunk 2-byte groups alternate between the channels.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum class SoundChannels { unknown, mono, stereo };

// Audio bytes enough for a verdict, and the most the test looks at.
constexpr size_t SOUND_TEST_LEAST_BYTES = 2048;
constexpr size_t SOUND_TEST_BYTES = 16384;

// The verdict on a movie's audio chunks, back to back from its first
// (each a whole number of 4-byte groups), decoded from the chip's reset
// state: unknown when neither reading wanders clearly more than the other
// (noise, silence, too few bytes).
SoundChannels sound_channels(const uint8_t* bytes, size_t size);

// "mono", "stereo" or "unknown", for messages.
const char* sound_channels_name(SoundChannels channels);
