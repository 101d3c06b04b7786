// SPDX-License-Identifier: GPL-3.0-or-later
// One frame record of a Tamsel stream: a 4-byte header holding the two
// chunk sizes (16-bit, little-endian: video, then audio), then the video
// chunk, then the audio chunk. Records follow one another with nothing
// between them; the stream holds no count and no end mark.
#pragma once

#include <stdint.h>

#include "base/byte_order.h"
#include "core/cdrom/sector_stream.h"

enum { FRAME_HEADER_SIZE = 4 };

struct FrameSizes {
    uint16_t video;
    uint16_t audio;
};

// The bytes a record of these sizes takes in the stream.
inline uint32_t frame_record_bytes(FrameSizes sizes)
{
    return FRAME_HEADER_SIZE + static_cast<uint32_t>(sizes.video) + sizes.audio;
}

// Takes the next record's header from the stream a byte at a time, so that
// it may straddle two sectors anywhere.
inline FrameSizes read_frame_header(SectorStream* stream)
{
    uint8_t bytes[FRAME_HEADER_SIZE];
    for (uint8_t& byte : bytes) {
        byte = stream_peek(stream);
        stream_skip(stream, 1);
    }
    FrameSizes sizes;
    sizes.video = get_le16(bytes);
    sizes.audio = get_le16(bytes + 2);
    return sizes;
}

// The header of a record of these sizes, as the stream holds it.
inline void put_frame_header(uint8_t* out, FrameSizes sizes)
{
    put_le16(out, sizes.video);
    put_le16(out + 2, sizes.audio);
}
