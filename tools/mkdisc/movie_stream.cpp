// SPDX-License-Identifier: GPL-3.0-or-later
#include "movie_stream.h"

#include <algorithm>

namespace {

constexpr uint64_t STREAM_SIZES = 1;
constexpr uint64_t STREAM_CONTENT = 2;
constexpr uint64_t SECTOR_BYTES = 2048;

// Writes one byte if it still fits; returns false once the chunk is full.
bool put(uint8_t* out, size_t size, size_t& pos, uint8_t value)
{
    if (pos >= size) {
        return false;
    }
    out[pos++] = value;
    return true;
}

uint8_t byte_other_than_ff(Prng& prng)
{
    return static_cast<uint8_t>(prng_range(prng, 0, 0xFE));
}

void make_record(MovieReader& reader)
{
    const FrameSize fs = reader.movie->sizes[reader.next_frame++];
    reader.record.assign(4 + static_cast<size_t>(fs.video) + fs.audio, 0);
    uint8_t* r = reader.record.data();
    r[0] = static_cast<uint8_t>(fs.video);
    r[1] = static_cast<uint8_t>(fs.video >> 8);
    r[2] = static_cast<uint8_t>(fs.audio);
    r[3] = static_cast<uint8_t>(fs.audio >> 8);
    const std::vector<std::vector<uint8_t>>& pictures = reader.movie->pictures;
    if (pictures.empty()) {
        video_chunk_fill(reader.content, r + 4, fs.video);
        prng_fill(reader.content, r + 4 + fs.video, fs.audio);
    } else {
        const std::vector<uint8_t>& chunk = pictures[(reader.next_frame - 1) % pictures.size()];
        std::copy(chunk.begin(), chunk.end(), r + 4);
        tone_chunk(reader.tone, reader.movie->stereo, r + 4 + fs.video, fs.audio);
    }
    reader.record_pos = 0;
}

}  // namespace

void video_chunk_fill(Prng& prng, uint8_t* out, size_t size)
{
    size_t pos = 0;
    // The chunk begins as a strip (marker and type), its first body within
    // the chunk, as the scan asks of every picture.
    prng_next(prng);
    put(out, size, pos, 0xFF);
    put(out, size, pos, (prng_next(prng) & 1) != 0 ? 0xFF : 0xF8);
    while (pos < size) {
        // Bodies of a few hundred bytes give a handful of segments per
        // frame, like a real picture's rows of blocks.
        uint32_t length = prng_range(prng, 16, 1200);
        if (pos == 2 && size >= 4 && length > size - 4) {
            length = static_cast<uint32_t>(size - 4);
        }
        if (!put(out, size, pos, static_cast<uint8_t>(length >> 8))) {
            break;
        }
        if (!put(out, size, pos, static_cast<uint8_t>(length))) {
            break;
        }
        size_t body = pos;
        for (uint32_t i = 0; i < length; ++i) {
            if (!put(out, size, pos, static_cast<uint8_t>(prng_next(prng)))) {
                break;
            }
        }
        // Every body holds an 0xFF, so a reader that looks for the end
        // marker inside the body miscounts.
        size_t body_end = pos;
        if (body_end > body) {
            out[body + prng_range(prng, 0, static_cast<uint32_t>(body_end - body - 1))] = 0xFF;
        }
        uint32_t filler = prng_range(prng, 0, 3);
        for (uint32_t i = 0; i < filler; ++i) {
            put(out, size, pos, byte_other_than_ff(prng));
        }
        put(out, size, pos, 0xFF);
        put(out, size, pos, static_cast<uint8_t>(prng_next(prng)));
    }
}

uint32_t movie_audio_size(const MovieRequest& request)
{
    return request.audio_given || !request.stereo ? request.audio : 1052;
}

Movie movie_from_request(const MovieRequest& request, uint32_t number)
{
    Movie movie;
    movie.at = request.at;
    movie.seed = request.seed_given ? request.seed : number;
    const uint32_t audio = movie_audio_size(request);
    if (request.sizes_given) {
        movie.sizes = request.sizes;
    } else if (request.content == MovieContent::testcard) {
        movie.pictures = encode_test_card(request.frames);
        movie.stereo = request.stereo;
        movie.sizes.resize(request.frames);
        for (size_t i = 0; i < movie.sizes.size(); ++i) {
            movie.sizes[i].video = static_cast<uint16_t>(movie.pictures[i % movie.pictures.size()].size());
            movie.sizes[i].audio = static_cast<uint16_t>(audio);
        }
    } else {
        Prng prng = prng_seeded(movie.seed, STREAM_SIZES);
        movie.sizes.resize(request.frames);
        for (FrameSize& fs : movie.sizes) {
            fs.video = static_cast<uint16_t>(prng_range(prng, request.video_min, request.video_max));
            fs.audio = static_cast<uint16_t>(audio);
        }
    }
    for (const FrameSize& fs : movie.sizes) {
        movie.length += 4 + static_cast<uint64_t>(fs.video) + fs.audio;
    }
    return movie;
}

uint64_t movie_sectors(const Movie& movie)
{
    uint64_t sectors = (movie.length + SECTOR_BYTES - 1) / SECTOR_BYTES;
    return sectors == 0 ? 1 : sectors;
}

void movie_reader_start(MovieReader& reader, const Movie& movie)
{
    reader.movie = &movie;
    reader.content = prng_seeded(movie.seed, STREAM_CONTENT);
    reader.next_frame = 0;
    reader.record.clear();
    reader.record_pos = 0;
    reader.remaining = movie.length;
    reader.tone = Tone{};
}

size_t movie_reader_take(MovieReader& reader, uint8_t* out, size_t n)
{
    size_t done = 0;
    while (done < n && reader.remaining > 0) {
        if (reader.record_pos == reader.record.size()) {
            make_record(reader);
        }
        size_t chunk = reader.record.size() - reader.record_pos;
        if (chunk > n - done) {
            chunk = n - done;
        }
        for (size_t i = 0; i < chunk; ++i) {
            out[done + i] = reader.record[reader.record_pos + i];
        }
        reader.record_pos += chunk;
        reader.remaining -= chunk;
        done += chunk;
    }
    return done;
}
