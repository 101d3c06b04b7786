// SPDX-License-Identifier: GPL-3.0-or-later
// The original movie's pictures decoded in order, as the chip shows them,
// with where each strip's bytes lie and what it takes from the strips
// before it: what --like needs to keep the strips an edit left alone.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "codec/picture.h"
#include "codec/strip_decoder.h"
#include "mix/mix_file.h"

struct OriginalStrip {
    size_t begin = 0, end = 0;  // its bytes in the chunk: its header up to the next one
    bool decoded = false;       // found and decoded without a fault
    bool tables = false;        // loads the quantiser tables (FF)
    bool reads_base = false, reads_working = false;
    uint8_t base[2 * 64] = {};  // the base tables in force before it, luma then chroma
};

struct OriginalFrame {
    std::vector<uint8_t> chunk;
    Picture picture;
    std::vector<OriginalStrip> strips;
};

struct OriginalVideo {
    std::string path;
    MixFile file;
    RainbowState state;  // carried from picture to picture, as the chip does
    int strips = 0;
};

bool original_video_open(OriginalVideo& video, const std::string& path, std::string& why);
// The next frame; false with why at the end or on a read failure.
bool original_video_next(OriginalVideo& video, OriginalFrame& frame, std::string& why);
void original_video_close(OriginalVideo& video);
