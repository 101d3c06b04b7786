// SPDX-License-Identifier: GPL-3.0-or-later
// One picture into its video chunk at a quality level. A level stands for
// a trade of bytes against error (a Lagrange multiplier): each strip takes
// the rescale factor that costs least at that trade, so a picture spends
// its bytes on the strips that need them. Level 0 is the fewest bytes, the
// last level the least error. With a fixed scale there is one level.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "codec/picture.h"
#include "codec/strip_encoder.h"
#include "mixencode/original_video.h"
#include "mixencode/strip_keeping.h"

enum {
    RATE_LEVELS = 64,
    LARGEST_CHUNK = 65535,  // a frame record's 16-bit size
};

struct FrameCoder {
    int fixed_scale = -1;  // 0 .. 15, or -1 for the levels
    bool null_runs = false;
    bool fine_tables = true;  // with levels: the fine base tables where they cost less
    uint8_t null_y = 0, null_u = 128, null_v = 128;
};

int frame_levels(const FrameCoder& coder);

// Working memory of one thread.
struct FrameScratch {
    StripCoefficients coefficients;
    StripCosts costs;
    BitWriter bits;
    std::vector<uint8_t> fine_choices;  // frame_measure's factors with the fine tables
};

// Each strip's rescale factor at every level, two a byte: for frame_encode,
// so that the second pass writes without measuring again.
size_t frame_choice_bytes(const FrameCoder& coder, int strips);

// The chunk's bytes at every level (frame_levels of them), and the factors
// of each (choices: frame_choice_bytes). Levels whose chunk would not fit a
// frame record stand for the finest one that does; level_bytes[0] above
// LARGEST_CHUNK means the picture fits at no level.
void frame_measure(const FrameCoder& coder, const Picture& picture, FrameScratch& scratch, uint32_t* level_bytes,
                   uint8_t* choices);

// The chunk at a level, of the bytes frame_measure gave it.
void frame_encode(const FrameCoder& coder, const Picture& picture, int level, const uint32_t* level_bytes,
                  const uint8_t* choices, FrameScratch& scratch, std::vector<uint8_t>& chunk);

// With --like, the tables the strips of a frame encoded anew use: the fine
// ones where the original's first strip decodes with them, so that its
// strips after an edit may still be kept; else the common ones.
const QuantiserSet& kept_frame_tables(const FrameCoder& coder, const OriginalFrame& original);

// With --like, in two steps, as which strips are kept is settled picture by
// picture in order: each strip's costs at every factor with the frame's
// tables (costs: one a strip), then the chunk's bytes and factors at every
// level for the strips kept.
void frame_costs(const FrameCoder& coder, const Picture& picture, const QuantiserSet& tables, FrameScratch& scratch,
                 StripCosts* costs);
void frame_levels_kept(const FrameCoder& coder, const StripCosts* costs, int strips, const StripKeeping& keep,
                       const QuantiserSet& tables, uint32_t* level_bytes, uint8_t* choices);
// The chunk at a level: the kept strips the original's bytes, the others
// encoded anew.
void frame_encode_kept(const FrameCoder& coder, const Picture& picture, int level, const uint32_t* level_bytes,
                       const uint8_t* choices, const StripKeeping& keep, const OriginalFrame& original,
                       FrameScratch& scratch, std::vector<uint8_t>& chunk);
