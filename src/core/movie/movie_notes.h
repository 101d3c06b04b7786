// SPDX-License-Identifier: GPL-3.0-or-later
// What the run finds doubtful in the movie it converts, said through the
// platform's notes (base/sys.h) and never on the run's own lines: a frame
// rate at which pictures and sound differ in length, and frames that hold
// no video (a block or frame count that misses the movie). The MIX file is
// written as it would be without them.
#pragma once

#include <stdint.h>

// Once the frame rate is settled: a note when fps makes the pictures of
// the size tables' frames and their sound in sound_mode differ by more
// than one frame's time and another rate comes closer.
void note_pace(uint32_t frames, uint8_t sound_mode, uint8_t fps);

// Once the run is complete: a note when its last frames hold no video.
void note_frames_without_video(uint32_t frames);
