// SPDX-License-Identifier: GPL-3.0-or-later
// WAVE files of a cue sheet: the track's sectors are the samples of the
// RIFF "data" chunk, which must be CD audio (16-bit stereo PCM at 44,100 Hz).
#pragma once

#include <stdint.h>
#include <string>

// Finds the samples in the open file fd of `size` bytes: *start their first
// byte, *length how many. False, with *why, for a file that is not a WAVE
// file or holds anything but CD audio.
bool find_wave_samples(int fd, int64_t size, int64_t* start, int64_t* length, std::string* why);
