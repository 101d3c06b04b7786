// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the new MIX file: under a temporary name beside it, header and
// index first (every size is known before the first piece), the pieces
// frame by frame, then renamed to its name only when all is written; or
// straight into a FIFO or a device, front to back, which has no name to
// keep whole.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

struct MixOutput {
    std::string path, temporary;
    bool direct = false;  // path itself is written
    FILE* file = nullptr;
    std::vector<char> buffer;
    uint32_t data_pad = 0;
};

struct MixOutputHeader {
    uint8_t rainbow_blocks = 0;
    uint8_t fps = 0;
    uint8_t sound_mode = 0;  // the sampling-rate code; bit 3 stereo
};

// Creates the temporary file (or opens path itself, when direct) and
// writes header and index for frames of video_bytes[i] and sound chunks
// of sound_bytes[i] (both channels). name: the header's, as typed.
bool mix_output_begin(MixOutput& out, const std::string& path, bool direct, const std::string& name,
                      const MixOutputHeader& header, const std::vector<uint16_t>& video_bytes,
                      const std::vector<uint16_t>& sound_bytes, std::string& why);
// One frame's pieces: the video chunk and each channel's sound (the second
// empty in mono).
bool mix_output_frame(MixOutput& out, const std::vector<uint8_t>& video, const std::vector<uint8_t>& channel1,
                      const std::vector<uint8_t>& channel2, std::string& why);
// The padding, then the rename, only over a plain file or nothing.
bool mix_output_finish(MixOutput& out, std::string& why);
// Removes the temporary file after a failure.
void mix_output_abandon(MixOutput& out);
