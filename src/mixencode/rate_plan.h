// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing each frame's quality level from what the first pass measured,
// so that the stream keeps every limit and spends what they allow where the
// pictures need it: the frames take levels that only get finer as the
// movie goes on (the shape of the best plan under limits on every prefix),
// each run of frames the finest level that keeps every limit ahead of it.
// A limit on every run of fps frames is then kept by coarsening the finest
// frames of each run that takes too much.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct RateLimits {
    bool size_given = false;
    uint64_t size = 0;                            // the whole stream
    const std::vector<uint64_t>* pace = nullptr;  // the most the stream may take up to the end of frame i
    bool window_given = false;
    uint64_t window_bytes = 0;  // the most any run of window_frames frames may take
    unsigned window_frames = 1;
};

struct RatePlan {
    bool ok = false;
    std::string why;             // when not ok: what the coarsest encode needs
    std::vector<uint8_t> level;  // each frame's
    uint64_t total = 0;          // bytes of the whole stream
};

// record_bytes: frames x levels entries, entry f x levels + k the bytes of
// frame f's record at level k, never fewer at a finer level.
RatePlan rate_plan(const std::vector<uint32_t>& record_bytes, int levels, const RateLimits& limits);

// Bytes of the stream up to the end of each frame for a plan.
std::vector<uint64_t> plan_stream_ends(const std::vector<uint32_t>& record_bytes, int levels,
                                       const std::vector<uint8_t>& level);
