// SPDX-License-Identifier: GPL-3.0-or-later
// What makes a run of bytes a plausible Tamsel stream, for the scan. The
// converter itself checks nothing (it takes the block and frame count it is
// given); these rules only decide where the scan reports a candidate.
#pragma once

#include <stdint.h>

#include "base/byte_order.h"
#include "base/work_buffer.h"
#include "codec/strip_format.h"
#include "core/movie/extract.h"
#include "mix/mix_format.h"

// Chunk sizes the converter's 32,767-byte work buffer takes whole. A stream
// is scanned as mono (the converter's default): its audio may reach the mono
// limit; it could also be stereo when every audio chunk is a whole number of
// 4-byte groups within the stereo limit (the chunk and one channel half must
// fit in the buffer together).
constexpr uint32_t SCAN_VIDEO_LIMIT = WORK_BUFFER_SIZE;
constexpr uint32_t SCAN_AUDIO_LIMIT = WORK_BUFFER_SIZE;
constexpr uint32_t SCAN_STEREO_AUDIO_LIMIT = MIX_STEREO_PIECE;

// The first segment of a movie's first video chunk must end within the
// chunk: after its body, at most this many bytes before the 0xFF end marker.
constexpr uint32_t SCAN_MARKER_REACH = 256;

// Frames a chain needs before it counts as a movie, by default and at most
// (a run converts at most 32,766 frames).
constexpr uint32_t SCAN_DEFAULT_MIN_FRAMES = 8;
constexpr uint32_t SCAN_MAX_MIN_FRAMES = MAX_TOTAL_FRAMES;

// The most frames one run of the converter takes.
constexpr uint32_t SCAN_MAX_RUN_FRAMES = MAX_TOTAL_FRAMES;

// Sound plays at a constant rate, so every frame's audio chunk stays close
// to the first one's: within 4 bytes plus a 1024th. (A rate that is not a
// whole number of bytes, or of 4-byte stereo groups, per frame alternates
// between neighbouring sizes.) A movie without sound in its first frame has
// none in any frame.
inline uint32_t scan_audio_tolerance(uint32_t first_audio)
{
    return first_audio == 0 ? 0 : 4 + first_audio / 1024;
}

// Whether a video chunk of `video` bytes, whose first four bytes are head,
// begins as a RAINBOW strip: the marker, a strip type, and a size
// (big-endian, the first segment's length) whose body lies within the
// chunk. Regular data (counters, tables, text) rarely does, so a chain is
// held to this at every picture, not only at its first.
inline bool scan_begins_as_strip(uint32_t video, const uint8_t* head)
{
    return video >= STRIP_HEADER_SIZE && head[0] == STRIP_MARKER && strip_type_known(head[1]) &&
           get_be16(head + 2) + static_cast<uint32_t>(STRIP_HEADER_SIZE) <= video;
}

// Whether a frame record with these sizes, its video chunk beginning with
// head, could be the first of a movie: chunks the buffer takes and a
// picture that begins as a strip. A record of zero bytes never is.
inline bool scan_could_begin_movie(uint32_t video, uint32_t audio, const uint8_t* head)
{
    return video <= SCAN_VIDEO_LIMIT && audio <= SCAN_AUDIO_LIMIT && scan_begins_as_strip(video, head);
}
