// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures as the encoder takes them: the input's (through --vf and
// the fps filter of --fit), fitted to the original's count, with the
// subtitles burned in.
#pragma once

#include <stdint.h>

#include <string>

#include "codec/picture.h"
#include "mixencode/frame_fit.h"
#include "mixencode/picture_source.h"
#include "mixencode/subtitle_burn.h"

struct PictureSteps {
    FrameFit fit;
    bool subtitled = false;
    SubtitleBurn subtitles;
};

// count: the frames to fit to (0: as many as the input has); subtitles: a
// file, or empty.
bool picture_steps_open(PictureSteps& st, uint64_t count, const std::string& subtitles, int strips, unsigned fps,
                        std::string& why);
// The next picture into p: 1, 0 after the last, -1 on a failure (why).
int picture_steps_next(PictureSteps& st, PictureSource& in, Picture& p, std::string& why);
void picture_steps_close(PictureSteps& st);
