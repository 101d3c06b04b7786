// SPDX-License-Identifier: GPL-3.0-or-later
// Every frame's pieces kept in an unnamed file beside the output while the
// pictures are encoded in one pass: the MIX file's index, which comes
// first, needs every size, so the pieces are written into it afterwards.
// The file has no name from the start, so nothing is left of it whatever
// ends the run.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

struct HeldPieces {
    std::string shown;  // the file as messages name it
    FILE* file = nullptr;
    std::vector<char> buffer;
    std::vector<uint16_t> video_sizes, sound_sizes;  // each frame's; sound: both channels
    std::vector<uint16_t> first_channel;             // each frame's first sound piece
    size_t next = 0;                                 // the frame held_next gives
};

// Creates the file in the output's folder. False, with why, when it cannot.
bool held_open(HeldPieces& h, const std::string& output, std::string& why);
// A frame's video chunk and sound pieces (the second empty in mono).
bool held_add(HeldPieces& h, const std::vector<uint8_t>& video, const std::vector<uint8_t>& channel1,
              const std::vector<uint8_t>& channel2, std::string& why);
// Back to the first frame, for reading.
bool held_rewind(HeldPieces& h, std::string& why);
// The next frame's pieces, as they were added.
bool held_next(HeldPieces& h, std::vector<uint8_t>& video, std::vector<uint8_t>& channel1,
               std::vector<uint8_t>& channel2, std::string& why);
void held_close(HeldPieces& h);
