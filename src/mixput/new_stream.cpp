// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixput/new_stream.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "core/movie/frame_record.h"
#include "mix/mix_writer.h"

namespace {

// The largest chunk a record's 16-bit size can give.
constexpr size_t MAX_CHUNK = 0xFFFF;

// How much of the file one read brings in: many frames' pieces.
constexpr size_t AHEAD_BYTES = 256 * 1024;

std::string read_failure(const std::string& path)
{
    return path + ": cannot read: " + strerror(errno != 0 ? errno : EIO);
}

// Where the pieces of a stereo frame come from in its chunk of a bytes, a
// multiple of 4: channel 1 is bytes 0 and 1 of every 4-byte group,
// channel 2 bytes 2 and 3.
void join_halves(const uint8_t* one, const uint8_t* two, uint32_t a, uint8_t* chunk)
{
    for (uint32_t j = 0; j < a; j += 4, one += 2, two += 2) {
        memcpy(chunk + j, one, 2);
        memcpy(chunk + j + 2, two, 2);
    }
}

// Reads size bytes at offset into out, from the block read last or from a
// new block read there. False, with errno set (0 when the file ends
// first), when it cannot.
bool read_piece(NewStream* s, uint64_t offset, uint32_t size, uint8_t* out)
{
    if (size == 0) {
        return true;  // an empty piece (out may be no buffer at all)
    }
    if (offset < s->ahead_offset || offset + size > s->ahead_offset + s->ahead_bytes) {
        s->ahead.resize(AHEAD_BYTES);
        s->ahead_offset = offset;
        s->ahead_bytes = 0;
        while (s->ahead_bytes < size) {
            const ssize_t got = pread(s->file.pieces.fd, s->ahead.data() + s->ahead_bytes, AHEAD_BYTES - s->ahead_bytes,
                                      static_cast<off_t>(offset + s->ahead_bytes));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                if (got == 0) {
                    errno = 0;
                }
                s->ahead_bytes = 0;
                return false;
            }
            s->ahead_bytes += static_cast<size_t>(got);
        }
    }
    memcpy(out, s->ahead.data() + (offset - s->ahead_offset), size);
    return true;
}

// The audio chunk's size for a frame's sound pieces. False, with *why,
// when no chunk the converter splits gives them: its pieces must be of one
// even size, and join into whole 4-byte groups (the converter's split of
// the joined chunk gives them back, as the read-back checks).
bool chunk_size(const MixFrame& frame, bool stereo, size_t* chunk, std::string* why)
{
    if (!stereo) {
        *chunk = frame.sound_size[0];
        return true;
    }
    const size_t half = frame.sound_size[0];
    if (frame.sound_size[1] != half) {
        *why = "its two sound pieces differ in size (" + std::to_string(half) + " and " +
               std::to_string(frame.sound_size[1]) + " bytes)";
        return false;
    }
    // A chunk of whole 4-byte groups gives each channel whole 2-byte
    // pairs: odd pieces stand for no chunk, and joining them would read
    // past their end.
    if (half % 2 != 0) {
        *why = "its sound pieces of " + std::to_string(half) +
               " bytes each are odd, as no stereo chunk of whole 4-byte groups splits";
        return false;
    }
    if (2 * half > MAX_CHUNK) {
        *why = "its sound pieces make a chunk of " + std::to_string(2 * half) + " bytes, more than a frame holds";
        return false;
    }
    *chunk = 2 * half;
    return true;
}

// The next frame's record, made in s->record from its pieces: the pieces
// were checked when the stream was opened, and are only joined here.
bool make_record(NewStream* s, std::string* why)
{
    MixFrame at;
    if (!mix_pieces_next(s->file.pieces, at)) {
        *why = errno != 0 ? read_failure(s->path) : s->path + ": its index ends early";
        return false;
    }
    const uint32_t half = at.sound_size[0];
    const uint32_t chunk = s->stereo ? 2 * half : half;
    const FrameSizes sizes = {static_cast<uint16_t>(at.video_size), static_cast<uint16_t>(chunk)};
    // Grown only: a record's bytes are all written anew.
    s->record_size = frame_record_bytes(sizes);
    if (s->record.size() < s->record_size) {
        s->record.resize(s->record_size);
    }
    uint8_t* video = s->record.data() + FRAME_HEADER_SIZE;
    uint8_t* audio = video + at.video_size;
    put_frame_header(s->record.data(), sizes);
    if (!read_piece(s, at.video_offset, at.video_size, video)) {
        *why = read_failure(s->path);
        return false;
    }
    if (!s->stereo) {
        if (!read_piece(s, at.sound_offset[0], chunk, audio)) {
            *why = read_failure(s->path);
            return false;
        }
        return true;
    }
    s->halves.resize(chunk);
    s->split.resize(half);
    if (!read_piece(s, at.sound_offset[0], half, s->halves.data()) ||
        !read_piece(s, at.sound_offset[1], half, s->halves.data() + half)) {
        *why = read_failure(s->path);
        return false;
    }
    join_halves(s->halves.data(), s->halves.data() + half, chunk, audio);
    for (int channel = 0; channel < 2 && chunk != 0; channel++) {
        split_stereo_chunk(audio, chunk, static_cast<uint8_t>(2 * channel), s->split.data());
        if (memcmp(s->split.data(), s->halves.data() + channel * half, half) != 0) {
            *why = s->path + ": frame " + std::to_string(s->records_made + 1) +
                   ": its sound pieces join into a chunk that the converter splits otherwise";
            return false;
        }
    }
    return true;
}

}  // namespace

bool new_stream_open(NewStream* s, const std::string& path, std::string* why)
{
    s->path = path;
    // Every piece is read again to make the records, and a failing read
    // is met there: the check leaves their bytes to that pass.
    if (!mix_file_open(s->file, path, *why, mix::MixCheck::pieces_read_later)) {
        return false;
    }
    if (s->file.report.frames == 0) {
        *why = path + ": the movie has no frames";
        return false;
    }
    s->stereo = mix_file_stereo(s->file);
    s->frames = static_cast<uint32_t>(s->file.report.frames);
    s->bytes = 0;
    s->audio_bytes = 0;
    // The index alone tells whether every frame makes a record.
    for (uint32_t i = 0; i < s->frames; i++) {
        MixFrame at;
        if (!mix_pieces_next(s->file.pieces, at)) {
            *why = errno != 0 ? read_failure(path) : path + ": its index ends early";
            return false;
        }
        std::string reason;
        size_t chunk = 0;
        if (!chunk_size(at, s->stereo, &chunk, &reason)) {
            *why = path + ": frame " + std::to_string(i + 1) + ": " + reason;
            return false;
        }
        if (chunk > MAX_CHUNK) {
            *why = path + ": frame " + std::to_string(i + 1) + ": its sound of " + std::to_string(chunk) +
                   " bytes is more than a frame holds";
            return false;
        }
        s->bytes += FRAME_HEADER_SIZE + at.video_size + chunk;
        s->audio_bytes += chunk;
    }
    // Back to the first frame, for the pass that hands the records out.
    mix_pieces_rewind(s->file.pieces);
    s->record_size = 0;
    s->record_taken = 0;
    s->records_made = 0;
    return true;
}

void new_stream_close(NewStream* s)
{
    mix_file_close(s->file);
}

bool new_stream_take(NewStream* s, uint8_t* out, size_t n, std::string* why)
{
    while (n > 0) {
        if (s->record_taken == s->record_size) {
            s->record_size = 0;
            s->record_taken = 0;
            if (s->records_made == s->frames) {
                memset(out, 0, n);
                return true;
            }
            if (!make_record(s, why)) {
                return false;
            }
            s->records_made++;
        }
        const size_t piece = n < s->record_size - s->record_taken ? n : s->record_size - s->record_taken;
        memcpy(out, s->record.data() + s->record_taken, piece);
        s->record_taken += piece;
        out += piece;
        n -= piece;
    }
    return true;
}
