// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of writing a MIX file that need nothing but numbers: the sizes
// of its areas, its header and each frame's index entries. Both writers,
// the converter's (mix_writer.h) and the host's (mix_output.h), build
// their files from these alone.
#pragma once

#include <stdint.h>

#include "mix/mix_format.h"

// Totals, entry count and block counts of a file of total_frames frames
// whose pieces add up to total_data bytes.
MixLayout mix_layout_for(uint32_t total_frames, uint32_t total_data);

// The bytes of the header area (header, index and their padding) of a
// file of total_frames frames, when the frame count alone fixes them; 0
// when it depends on whether the data area needs padding (the MIX_PAD
// entry then takes the index into one more block).
uint32_t mix_header_area_for(uint32_t total_frames);

// The 52 header bytes. Only the first 32 bytes of a longer name are kept.
void mix_build_header(uint8_t* header, const char* filename, uint8_t rainbow_blocks, uint8_t fps, uint8_t sound_mode,
                      const MixLayout* layout);

// The three index entries of a frame (12 bytes) whose video chunk is v
// bytes and audio chunk a bytes: the video entry, then channel 1's and
// channel 2's, each a piece or its "no audio" kind.
void mix_frame_entries(uint8_t* entries, uint16_t v, uint16_t a, bool stereo);

// One index entry (4 bytes).
void mix_put_entry(uint8_t* entry, uint32_t size, MixKind kind);

// The entries that end the index of a file laid out as layout: MIX_PAD,
// the size of the data area's padding, when there is any, then MIX_END.
// Returns how many (1 or 2; room for 2 at entries).
uint32_t mix_index_end(uint8_t* entries, const MixLayout* layout);
