// SPDX-License-Identifier: GPL-3.0-or-later
// How long a movie's pictures and its sound last, and whether they agree.
// The pictures last frames / fps; the sound its sample frames at the chip's
// rate. 4-bit ADPCM gives two samples a byte of each channel, so a mono
// movie has two sample frames a byte of sound and a stereo one one.
#pragma once

#include <cstdint>
#include <string>

namespace mix {

// count / per_second in seconds with two decimals, rounded half up ("0.13");
// empty when per_second is 0.
std::string format_seconds(std::uint64_t count, std::uint64_t per_second);

// The sample frames (one sample of each channel) in this many bytes of sound.
std::uint64_t sound_sample_frames(std::uint64_t sound_bytes, bool stereo);

struct LengthCheck {
    // The two differ by more than one frame's time (1 / fps).
    bool differ = false;
    bool sound_longer = false;
    std::string gap_seconds;  // by how much, as format_seconds gives it
    // The whole frame rate, from 1 to 255, nearest to the one at which the
    // pictures last as long as the sound; 0 when there is none.
    unsigned agreeing_fps = 0;
};

// Compares frames at fps with sample_frames at rate_hz; both rates above 0.
LengthCheck compare_lengths(std::uint64_t frames, unsigned fps, std::uint64_t sample_frames, std::uint32_t rate_hz);

}  // namespace mix
