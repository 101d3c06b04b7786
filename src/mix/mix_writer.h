// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the MIX file from the size tables and the temporary files.
#pragma once

#include <stdint.h>

#include "base/sys.h"
#include "mix/mix_format.h"
#include "mix/mix_layout.h"

// What the MIX file says of the movie besides its pieces.
struct MixMovie {
    const char* filename;    // the output name as typed; its first 32 bytes go into the header
    uint32_t total_frames;   // frames in the size tables and the temporary files
    uint8_t sound_mode;      // the sampling-rate code; bit 3 stereo
    uint8_t rainbow_blocks;  // segments of the first frame's video chunk
    uint8_t fps;
};

// Totals, entry count and block counts for total_frames frames of the size
// tables.
MixLayout mix_plan(uint32_t total_frames, bool stereo);

// Splits the stereo chunk of a bytes at chunk: writes one channel's a / 2
// bytes to half, which may begin right after the chunk but not inside it.
// first is 0 for channel 1 (bytes 0 and 1 of every 4-byte group) or 2 for
// channel 2 (bytes 2 and 3). Where a chunk ends inside a group, the
// channel bytes that the chunk does not hold are zero.
void split_stereo_chunk(const uint8_t* chunk, uint32_t a, uint8_t first, uint8_t* half);
// Both halves at once, as split_stereo_chunk gives them: channel 1 to
// first_half, which may begin right after the chunk but not inside it, and
// channel 2 over the chunk's own first a / 2 bytes.
void split_stereo_in_place(uint8_t* chunk, uint32_t a, uint8_t* first_half);

// Writes the whole MIX file to mix (created, empty) from the size tables
// and the two temporary files (open for reading at their first byte),
// printing "MIX file making..." after the header. With video and audio
// nullptr, the pieces are in place already, from the end of the header
// area (mix_header_area_for) to where mix stands: the padding goes after
// them, then the header area before them. Closes nothing: the MIX file is
// complete once its caller has closed it without a failure. Any failure
// ends the run.
void write_mix_file(const MixMovie* movie, SysFile* mix, SysFile* video, SysFile* audio);
