// SPDX-License-Identifier: GPL-3.0-or-later
// A video chunk's strips into a picture: finding each strip header, the
// DCT strips' entropy data, and the run-length palette strips.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "codec/picture.h"
#include "codec/strip_format.h"

// What the chip keeps from strip to strip and from picture to picture.
struct RainbowState {
    uint8_t base_y[64] = {};
    uint8_t base_uv[64] = {};
    uint8_t work_y[64] = {};  // power-on: all 0, every coefficient 0
    uint8_t work_uv[64] = {};
    uint8_t null_y = 0, null_u = 128, null_v = 128;  // the player's null-run colour
};

struct StripResult {
    bool ok = true;
    bool palette = false;
    std::string why;  // when not ok
    size_t next = 0;  // where the search for the next header starts
    // What the strip took from the state earlier strips left: an F8 strip
    // the base tables (a rescale code works from them), and the working
    // tables too where a block comes before its first rescale code.
    bool reads_base_tables = false;
    bool reads_working_tables = false;
};

// Decodes the strip whose header is at chunk[start] into strip number
// `strip` of the picture. chunk holds size bytes; nothing outside is read.
StripResult decode_strip(RainbowState& state, const uint8_t* chunk, size_t size, size_t start, Picture& picture,
                         int strip);

// The offset of the next strip header at or after from, or size when none.
// Headers whose size field leaves no data are passed over, as the chip does.
size_t find_strip_header(const uint8_t* chunk, size_t size, size_t from);

struct FrameResult {
    int strips_found = 0;  // headers decoded (or tried)
    int damaged_strips = 0;
    bool extra_strips = false;  // a header after the expected count
    bool palette = false;       // a palette strip was shown as grey levels
    std::string why;            // the first problem, for the report
};

// Whether the chunk's first strip loads both quantiser tables whole, so
// that decoding it depends on nothing earlier pictures left in the state
// but the null-run colour: such pictures may be decoded in any order.
bool frame_loads_tables(const uint8_t* chunk, size_t size);

// Decodes a whole chunk into picture (already sized for its strip count);
// strips that do not decode, or are missing, are left grey.
FrameResult decode_frame(RainbowState& state, const uint8_t* chunk, size_t size, Picture& picture);
