// SPDX-License-Identifier: GPL-3.0-or-later
// --fit: the input's pictures taken at the movie's rate by their
// timestamps, as FFmpeg's fps filter picks them (the filter itself, in the
// graph before the encoder), then to the original's frame count: the last
// picture repeated, or the pictures after the count left out. Without it,
// the line that refuses another count names both rates and counts.
#pragma once

#include <stdint.h>

#include <string>

#include "codec/picture.h"

// The graph the decoder's pictures go through: the user's graph, then
// with fit the fps filter at fps. Empty when there is nothing to do.
std::string fit_graph_text(const std::string& user_graph, bool fit, unsigned fps);

struct FrameFit {
    uint64_t count = 0;  // the frames wanted; 0: as many as there are
    uint64_t given = 0;  // pictures given so far
    uint64_t taken = 0;  // of them, from the input
    uint64_t cut = 0;    // pictures of the input after the count
    Picture last;
};

// One picture's turn: `got` is what the input gave for the next picture
// (1: a picture in p, 0: none left). Gives 1 with a picture in p, 0 when
// the frames are complete; with got 1 and 0 returned, the picture is cut.
int fit_turn(FrameFit& f, int got, Picture& p);

// The note on what the fitting did: the rate and count reached.
std::string fit_note(const FrameFit& f, const std::string& input, unsigned fps);

// A frame rate as a line shows it: "29.97", "24", "15".
std::string rate_text(int num, int den);

// The refusal of pictures of another count than the original's, with
// their rates and the way to fit them. variable: the input's rate varies.
std::string fit_refusal(const std::string& input, uint64_t pictures, int rate_num, int rate_den, bool variable,
                        const std::string& original, uint64_t frames, unsigned fps);
