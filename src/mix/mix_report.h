// SPDX-License-Identifier: GPL-3.0-or-later
// What the reader found out about one MIX file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mix {

struct MixReport {
    // False when the file ended before its 52-byte header did; the header
    // fields below are then unknown.
    bool header_complete = false;

    // The name field up to its first zero byte (all 32 bytes when it has none),
    // raw bytes as stored.
    std::string name;
    std::uint8_t rainbow_blocks = 0;
    std::uint8_t fps = 0;
    std::uint8_t sound_mode = 0;  // byte 39 as stored
    std::uint32_t header_blocks = 0;
    std::uint32_t data_blocks = 0;

    // Counted over the index as far as it could be read.
    std::uint64_t frames = 0;       // MIX_VIDEO entries
    std::uint64_t video_bytes = 0;  // sizes of the MIX_VIDEO entries
    std::uint64_t audio_bytes = 0;  // sizes of the MIX_AUDIO_1 and MIX_AUDIO_2 entries
    std::uint64_t index_entries = 0;
    // MIX_VIDEO entries of size 0 (frames counted from 0).
    std::uint64_t frames_without_video = 0;
    std::uint64_t first_frame_without_video = 0;
    std::uint64_t file_bytes = 0;
    // False when the file goes on past what its header gives and its length
    // is not known without reading on (a pipe): file_bytes were read and
    // more follow.
    bool file_bytes_exact = true;

    // One line for every rule of the format the file breaks, in the order the
    // file first breaks them; empty for a valid file.
    std::vector<std::string> errors;

    bool valid() const { return errors.empty(); }
};

}  // namespace mix
