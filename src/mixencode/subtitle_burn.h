// SPDX-License-Identifier: GPL-3.0-or-later
// Subtitles burned into the pictures by FFmpeg's subtitles filter (libass):
// SRT, ASS and every other form that filter reads, drawn on the pictures
// as the encoder takes them, for the console's pixels, timed by the
// movie's frames.
#pragma once

#include <stdint.h>

#include <string>

#include "codec/picture.h"
#include "codec/pixel_ratio.h"
#include "mixencode/filter_graph.h"

struct SubtitleBurn {
    FilterGraph graph;
    AVFrame* frame = nullptr;
    int64_t fps = 0;
};

// The graph that draws file on pictures of `lines` lines: the file's name
// escaped as one argument, the text laid out for the console's pixels.
std::string subtitle_graph_text(const std::string& file, int lines);
// Reads file for pictures of `strips` strips at fps frames a second.
bool subtitle_open(SubtitleBurn& b, const std::string& file, int strips, unsigned fps, std::string& why);
// Draws what shows at frame `index` (from 0) on p.
bool subtitle_draw(SubtitleBurn& b, Picture& p, uint64_t index, std::string& why);
void subtitle_close(SubtitleBurn& b);
