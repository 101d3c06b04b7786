// Writing the MIX file from the size tables and the temporary files.
#pragma once

#include <stdint.h>

#include "mix/mix_format.h"
#include "run/settings.h"
#include "run/sys.h"

// Totals, entry count and block counts for total_frames frames of the size
// tables.
MixLayout mix_plan(uint32_t total_frames, bool stereo);

// The 52 header bytes. Only the first 32 bytes of a longer name are kept.
void mix_build_header(uint8_t* header, const char* filename, uint8_t rainbow_blocks, uint8_t fps,
                      uint8_t sound_mode, const MixLayout* layout);

// Splits the stereo chunk of a bytes at the start of the work buffer: writes
// one channel's a / 2 bytes from offset a on, never below it. first is 0
// for channel 1 (bytes 0 and 1 of every 4-byte group) or 2 for channel 2
// (bytes 2 and 3). Where a chunk ends inside a group, the channel bytes
// that the chunk does not hold are zero.
void split_stereo_chunk(uint32_t a, uint8_t first);

// Writes the whole MIX file to mix (created, empty), closes it and the two
// temporary files, and deletes those. Prints "MIX file making...". Any
// failure ends the run.
void write_mix_file(const RunSettings* settings, SysFile* mix, SysFile* video, SysFile* audio,
                    uint8_t rainbow_blocks, uint8_t fps);
