// SPDX-License-Identifier: GPL-3.0-or-later
// A converted disc kept: its record and SHA1SUMS written beside its MIX
// files after a batch, and a rerun that works from the record alone.
#pragma once

#include <string>
#include <vector>

#include "tammix/batch/convert_all.h"
#include "tammix/batch/disc_record.h"
#include "tammix/batch/movie_outcome.h"

// What the rerun did, when the folder holds a record of this disc's
// movies: true with *status when it handled the batch (every movie
// verified or converted again, or the source found changed and its movies
// left), false when the disc is to be scanned as if no record were there
// (none, one that cannot be read, a source that cannot be told).
bool rerun_from_record(const BatchRequest& request, bool held, int* status);

// The movie's entry, its MIX file's size and SHA-1 taken where it converted.
// False, with *why, when the MIX file it wrote cannot be read back.
bool recorded_movie(const std::vector<std::string>& args, uint32_t scan_frames, const std::string& sound,
                    const MovieOutcome& outcome, RecordedMovie* movie, std::string* why);

// Writes the record and SHA1SUMS of source's movies into the current
// folder, each whole or not at all; files: the source's, with their SHA-1,
// or empty to work them out. False with the reason on standard error.
bool keep_record(const char* source, std::vector<RecordedFile> files, const std::vector<RecordedMovie>& movies);
