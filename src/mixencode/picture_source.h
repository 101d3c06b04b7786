// SPDX-License-Identifier: GPL-3.0-or-later
// Where the pictures come from: any file FFmpeg reads, or a MIX file,
// decoded by the codec as the chip shows it (so that the movie itself is
// an input, and its strips come back as they were).
#pragma once

#include <string>

#include "codec/picture.h"
#include "mixencode/media_input.h"
#include "mixencode/original_video.h"

struct PictureSource {
    bool mix = false;
    VideoInput media;
    OriginalVideo movie;
    OriginalFrame frame;
    uint32_t frames_left = 0;  // of the MIX file
    // As VideoInput gives them, for either.
    int width = 0, height = 0;
    int rate_num = 0, rate_den = 1;
    std::string notice;
};

// Whether the file at path begins as a MIX file does (false when it cannot
// be read: FFmpeg then says why).
bool is_mix_file(const std::string& path);

bool picture_source_open(PictureSource& source, const std::string& path, unsigned threads, std::string& why);
// The next picture, into picture (already sized): 1, 0 after the last, -1
// on a failure (why).
int picture_source_next(PictureSource& source, Picture& picture, std::string& why);
void picture_source_close(PictureSource& source);
