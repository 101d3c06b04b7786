// SPDX-License-Identifier: GPL-3.0-or-later
// A MIX file's movie as the Tamsel stream it was taken from: one frame
// record for every frame of its index, the record's audio chunk the
// frame's sound piece, or, in a stereo file, its two channel pieces joined
// back into the chunk the converter splits into them. Handed out in order,
// a record at a time, so a movie of any length takes the same memory.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "mix/mix_file.h"

struct NewStream {
    std::string path;
    MixFile file;
    bool stereo = false;
    uint32_t frames = 0;
    uint64_t bytes = 0;        // of all frame records
    uint64_t audio_bytes = 0;  // of their audio chunks
    // The record being handed out (its first record_size bytes), and how
    // much of it has gone.
    std::vector<uint8_t> record;
    size_t record_size = 0;
    size_t record_taken = 0;
    uint32_t records_made = 0;
    // A stereo frame's two channel pieces, and the converter's split of
    // the chunk they are joined into.
    std::vector<uint8_t> halves, split;
    // The pieces lie in the file in the order they are read: they are read
    // a large block at a time, not one call each.
    std::vector<uint8_t> ahead;
    uint64_t ahead_offset = 0;
    size_t ahead_bytes = 0;
};

// Opens the MIX file at path, checks it as mixinfo does, and goes over
// its index once: every frame must make a record (chunks of at most
// 65,535 bytes, channel pieces of one even size). False, with *why,
// otherwise.
bool new_stream_open(NewStream* stream, const std::string& path, std::string* why);
void new_stream_close(NewStream* stream);

// The next n bytes of the stream into out, zero bytes once it has ended;
// the MIX file is read once, in order. A stereo frame's joined chunk must
// split back, as the converter splits it, into the pieces it was joined
// from. False, with *why, when the MIX file cannot be read or a chunk
// does not.
bool new_stream_take(NewStream* stream, uint8_t* out, size_t n, std::string* why);
