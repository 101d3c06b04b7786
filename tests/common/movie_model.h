// SPDX-License-Identifier: GPL-3.0-or-later
// A plain model of a movie for the tests: frames, the stream that holds
// them, and the MIX file they must give, worked out independently of the
// program's own code.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct Frame {
    std::vector<uint8_t> video;
    std::vector<uint8_t> audio;
};

// Frames with the given sizes; video chunks are segments, audio is noise.
std::vector<Frame> make_frames(const std::vector<std::pair<int, int>>& sizes, uint32_t seed);
// The frame records back to back.
std::vector<uint8_t> make_stream(const std::vector<Frame>& frames);
// Frames read back out of stream bytes.
std::vector<Frame> parse_stream(const std::vector<uint8_t>& stream, size_t frame_count);
// The segment count of a video chunk, straight from its definition.
uint8_t count_segments(const std::vector<uint8_t>& chunk);
// The frame rate estimated from the first audio size, in floating point.
uint8_t expected_fps(int first_audio_size);
// Pictures against sound, straight from the lengths in 64-bit whole
// numbers: frames / fps seconds of pictures; sound of `bytes` audio bytes
// (two samples a mono byte, one sample pair a stereo byte) at the rate the
// sound chip plays the sampling-rate code at, 0 for code 0 and unlisted
// codes.
int64_t model_rate_hz(int sound_mode);
int64_t model_samples(int64_t bytes, int sound_mode);
// Whether they differ by more than one frame's time (1 / fps).
bool model_pace_disagrees(int64_t frames, int64_t bytes, int sound_mode, int64_t fps);
// The nearest whole rate at which they agree; 0 without sound.
int64_t model_matching_fps(int64_t frames, int64_t bytes, int sound_mode);
// The video (or audio) chunks of the frames back to back.
std::vector<uint8_t> joined(const std::vector<Frame>& frames, bool video);
// The MIX file for these frames.
std::vector<uint8_t> expected_mix(const std::vector<Frame>& frames, const std::string& name, uint8_t rainbow_blocks,
                                  uint8_t fps, uint8_t sound_mode);
