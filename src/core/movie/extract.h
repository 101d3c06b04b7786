// SPDX-License-Identifier: GPL-3.0-or-later
// Frame stream extraction: reads the frame records through the sector
// stream into the two size tables and either the two temporary files or,
// where the platform writes the MIX file as the stream is read, straight
// into its data area.
#pragma once

#include <stdint.h>

#include "base/sys.h"
#include "core/cdrom/sector_stream.h"

// Each table has one entry per frame plus one that stays 0, and holds at most
// 65,535 bytes; so a run takes at most 32,766 frames.
enum { MAX_TOTAL_FRAMES = 32766 };

struct ExtractedFiles {
    SysFile* video;          // TEMP_VIDEO_NAME, open for reading at its first byte;
    SysFile* audio;          // TEMP_AUDIO_NAME, likewise; both nullptr when placed
    uint8_t rainbow_blocks;  // segments of the first frame's video chunk
};

// Reads total_frames records (0 or more) from the open stream. Fills the
// size tables (sys_table_*) and counts the first video chunk's segments.
// With placed nullptr, writes the chunks to the temporary files and returns
// both reopened for reading; otherwise writes every frame's pieces, as the
// MIX file holds them (stereo sound split into its channels), to placed
// (sys_output_begin) from byte offset on, all stored when it returns, and
// leaves placed at their end. Every failure ends the run.
ExtractedFiles extract_frames(SectorStream* stream, int32_t total_frames, SysFile* placed, uint32_t offset,
                              bool stereo);
