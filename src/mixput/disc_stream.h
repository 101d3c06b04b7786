// SPDX-License-Identifier: GPL-3.0-or-later
// Movie streams on the opened disc, read as the converter reads them: the
// core's sector stream over the CD-ROM operations handed in, one frame record after
// another. A sector that cannot be read ends the run as it ends the
// converter's ("Read error.", the reason on standard error before it).
#pragma once

#include <stdint.h>

#include <string>

#include "base/cd_service.h"
#include "mixput/new_stream.h"

// The bytes the first `frames` frame records at block take.
uint64_t disc_stream_bytes(const CdService* cd, int32_t block, uint32_t frames);

// True when the stream at block holds the movie's frames as the converter
// would write them into a MIX file: each record's sizes, its video chunk
// the video piece, its audio chunk split into the sound pieces. False,
// with *why naming the first frame that differs. `done` is told of every
// frame checked.
bool disc_stream_matches(const CdService* cd, int32_t block, NewStream* movie, void (*done)(uint32_t frames),
                         std::string* why);
