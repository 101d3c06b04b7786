// SPDX-License-Identifier: GPL-3.0-or-later
// Tamsel streams made up for tests: frame records of a video chunk with the
// segment structure the converter counts, and an audio chunk of noise; or,
// with content=testcard, of real pictures and sound from the test encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "encoded_content.h"
#include "prng.h"

struct FrameSize {
    uint16_t video;
    uint16_t audio;
};

enum class MovieContent { random, testcard };

// One movie as the command line describes it, before placement.
struct MovieRequest {
    MovieContent content = MovieContent::random;
    bool content_given = false;
    bool at_given = false;
    uint32_t at = 0;  // sector offset from the data track's INDEX 01
    bool frames_given = false;
    uint32_t frames = 20;
    bool video_given = false;
    uint32_t video_min = 1000;
    uint32_t video_max = 9000;
    bool audio_given = false;
    uint32_t audio = 526;
    bool stereo = false;
    bool seed_given = false;
    uint64_t seed = 0;
    bool sizes_given = false;
    std::vector<FrameSize> sizes;
};

// A movie with every frame's sizes settled and its place on the data track.
struct Movie {
    uint32_t at = 0;
    uint64_t seed = 0;
    std::vector<FrameSize> sizes;
    uint64_t length = 0;  // bytes of all frame records
    // content=testcard: the video chunks frame i takes in turn (i modulo
    // their count), and whether the tone is stereo. Empty for random content.
    std::vector<std::vector<uint8_t>> pictures;
    bool stereo = false;
};

// The audio chunk size of every frame: audio= when given, else 526, or 1052
// for stereo.
uint32_t movie_audio_size(const MovieRequest& request);

// Settles the sizes of movie number `number` (from 1): explicit ones as
// given, otherwise drawn from the movie's seed. `at` is left to the caller.
Movie movie_from_request(const MovieRequest& request, uint32_t number);

// Sectors the movie takes on the data track: those holding its bytes, and at
// least one, so that even an empty movie has a block of its own.
uint64_t movie_sectors(const Movie& movie);

// Hands out a movie's stream bytes in order, one frame record at a time, so
// that no movie is ever held whole in memory.
struct MovieReader {
    const Movie* movie = nullptr;
    Prng content{0};
    size_t next_frame = 0;
    std::vector<uint8_t> record;
    size_t record_pos = 0;
    uint64_t remaining = 0;
    Tone tone;
};

void movie_reader_start(MovieReader& reader, const Movie& movie);
// Copies the next n bytes of the stream; returns how many there were (fewer
// only at its end).
size_t movie_reader_take(MovieReader& reader, uint8_t* out, size_t n);

// Fills a video chunk of exactly `size` bytes: two leading bytes, then
// segments (big-endian length L, L body bytes, bytes other than 0xFF, the
// 0xFF end marker, one more byte), the last one cut wherever the size ends.
void video_chunk_fill(Prng& prng, uint8_t* out, size_t size);
