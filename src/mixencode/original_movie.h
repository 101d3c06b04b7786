// SPDX-License-Identifier: GPL-3.0-or-later
// What an original MIX file gives the encoder: its frame count, picture
// height, frame rate and sound mode, its stream's bytes frame by frame (the
// pace and the budget), and its sound pieces for --sound-from.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "mix/mix_file.h"

// Stream bytes are those of the frame records the disc holds: 4 bytes of
// sizes, the video chunk and the sound chunk of each frame.
constexpr uint32_t FRAME_RECORD_HEADER = 4;

struct OriginalMovie {
    std::string path;
    uint32_t frames = 0;
    int strips = 0;
    unsigned fps = 0;
    uint8_t sound_byte = 0;             // header byte 39
    std::vector<uint64_t> stream_ends;  // bytes of the stream up to the end of frame i
    std::vector<uint16_t> sound_bytes;  // frame i's sound chunk, both channels
};

// Checks the file as mixinfo does (mix_file_open) and reads its index. False with why
// (a whole line's reason) when it cannot.
bool original_read(OriginalMovie& movie, const std::string& path, std::string& why);

// The bytes of the whole sectors its stream takes on the disc: from the
// first through the one holding its last byte.
uint64_t original_sector_bytes(const OriginalMovie& movie);

// The original's sound pieces, frame by frame, for copying them.
struct OriginalSound {
    std::string path;
    MixFile file;
    std::vector<uint8_t> channel[2];
};

bool original_sound_open(OriginalSound& sound, const std::string& path, std::string& why);
// The next frame's pieces into channel[0] and channel[1] (empty when none).
bool original_sound_next(OriginalSound& sound, std::string& why);
void original_sound_close(OriginalSound& sound);
