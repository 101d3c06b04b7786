// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a movie's pictures and its sound last as long as each other. The
// pictures of `frames` frames last frames / fps seconds; the sound of
// `audio_bytes` bytes (as the MIX file holds them) lasts samples / rate,
// where a mono byte holds two samples and a stereo byte one sample pair,
// at the rate the sound chip plays (sound_chip_rate_hz). Whole numbers
// only: frames is at most MAX_TOTAL_FRAMES and audio_bytes at most 65,535
// a frame, so every product fits 32 bits.
#pragma once

#include <stdint.h>

// The frame rate at which the pictures last as long as the sound:
// frames x rate / samples, rounded to the nearest whole number (halves
// upward). 0 when there is no sound to measure: the mode has no rate (code
// 0, or an unlisted one) or there are no audio bytes.
uint32_t pace_matching_fps(uint32_t frames, uint32_t audio_bytes, uint8_t sound_mode);

// Whether at fps the two lengths differ by more than one frame's time
// (1 / fps); false when there is no sound to measure. At fps 0 the
// pictures have no length, which disagrees with any sound.
bool pace_disagrees(uint32_t frames, uint32_t audio_bytes, uint8_t sound_mode, uint32_t fps);
