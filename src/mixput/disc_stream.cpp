// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixput/disc_stream.h"

#include <string.h>

#include <vector>

#include "base/cd_service.h"
#include "core/cdrom/sector_stream.h"
#include "core/movie/frame_record.h"
#include "mix/mix_writer.h"

namespace {

// The next n bytes of the stream into out, a sector's piece at a time.
void stream_take(SectorStream* stream, uint8_t* out, uint32_t n)
{
    while (n > 0) {
        // The peek has to come first, since position and data are only good for measuring a piece
        // once a sector with bytes left is loaded. With 48 bytes left in the sector and n = 100,
        // the passes copy 48 and then 52.
        stream_peek(stream);  // fetches the next sector when this one is used up
        uint32_t piece = SECTOR_SIZE - stream->position;
        if (piece > n) {
            piece = n;
        }
        memcpy(out, stream->data + stream->position, piece);
        stream_skip(stream, piece);
        out += piece;
        n -= piece;
    }
}

// The converter's pieces of one audio chunk: the chunk itself, or its two
// channel halves.
bool same_sound(const std::vector<uint8_t>& chunk, bool stereo, const NewFrame& frame)
{
    if (!stereo) {
        // A mono frame must leave the second piece empty, so a stereo frame never passes for mono
        // on its first piece alone.
        return chunk == frame.sound[0] && frame.sound[1].empty();
    }
    const uint32_t a = static_cast<uint32_t>(chunk.size());
    std::vector<uint8_t> half(a / 2);
    for (int channel = 0; channel < 2; channel++) {
        // A silent chunk has nothing to split: half stays empty, and the frame matches only if
        // both its pieces are empty too.
        if (a != 0) {
            // The third argument is the channel's first byte in each 4-byte group, 0 or 2.
            split_stereo_chunk(chunk.data(), a, static_cast<uint8_t>(2 * channel), half.data());
        }
        if (half != frame.sound[channel]) {
            return false;
        }
    }
    return true;
}

}  // namespace

uint64_t disc_stream_bytes(const CdService* cd, int32_t block, uint32_t frames)
{
    SectorStream stream;
    stream_open(&stream, cd, block);
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < frames; i++) {
        const FrameSizes sizes = read_frame_header(&stream);
        // Both chunks must be passed over, even though only their sizes count, because the next
        // header starts right after them.
        stream_skip(&stream, sizes.video);
        stream_skip(&stream, sizes.audio);
        bytes += frame_record_bytes(sizes);
    }
    return bytes;
}

bool disc_stream_matches(const CdService* cd, int32_t block, NewStream* movie, void (*done)(uint32_t frames),
                         std::string* why)
{
    // The movie may already have been handed out to its end, so it goes back to its first frame to
    // be in step with the disc.
    new_stream_rewind(movie);
    SectorStream stream;
    stream_open(&stream, cd, block);
    NewFrame frame;
    std::vector<uint8_t> video, audio;
    for (uint32_t i = 0; i < movie->frames; i++) {
        if (!new_stream_next_frame(movie, &frame, why)) {
            return false;
        }
        const FrameSizes sizes = read_frame_header(&stream);
        // The buffers take the sizes the disc gives, not the movie's, so the comparison below
        // catches a differing size as well as differing bytes.
        video.resize(sizes.video);
        audio.resize(sizes.audio);
        stream_take(&stream, video.data(), sizes.video);
        stream_take(&stream, audio.data(), sizes.audio);
        if (video != frame.video || !same_sound(audio, movie->stereo, frame)) {
            *why = "frame " + std::to_string(i + 1) + " reads back otherwise than " + movie->path + " holds it";
            return false;
        }
        done(i + 1);
    }
    return true;
}
