// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of a MIX file, frame by frame, straight from its index: for
// each frame the video piece and the one or two sound pieces. Only a small
// window of the index is held, so any length of movie takes the same memory.
// The file is expected to have passed the reader's checks (mix_reader.h).
#pragma once

#include <stdint.h>

#include <vector>

struct MixPieces {
    int fd = -1;
    uint64_t data_offset = 0;  // where the first piece begins
    // The index window.
    uint64_t entry_offset = 0;  // file offset of the next entry
    uint64_t piece_offset = 0;  // file offset of the next piece
    std::vector<uint8_t> window;
    uint64_t window_offset = 0;
    bool ended = false;
};

struct MixFrame {
    uint32_t video_size = 0;
    uint64_t video_offset = 0;
    uint32_t sound_size[2] = {0, 0};  // channel pieces; 0 when there is none
    uint64_t sound_offset[2] = {0, 0};
};

// Reads where the data area of the MIX file open as fd begins (the other
// header fields are the reader's report's, mix_file.h); fd becomes the
// pieces' own (closed by mix_pieces_close, also after a failure). False
// with errno set when it cannot.
bool mix_pieces_open(MixPieces& m, int fd);
void mix_pieces_close(MixPieces& m);
// Goes back to the first frame.
void mix_pieces_rewind(MixPieces& m);
// The next frame's pieces; false after the last frame or on a read error
// (then errno is set, else 0).
bool mix_pieces_next(MixPieces& m, MixFrame& frame);
// Reads size bytes at offset into out. False with errno set when it cannot.
bool mix_pieces_read(const MixPieces& m, uint64_t offset, uint32_t size, uint8_t* out);
