// SPDX-License-Identifier: GPL-3.0-or-later
// A converted disc kept: its record and SHA1SUMS written beside its MIX
// files after a batch, and a rerun that works from the record alone.
#pragma once

#include <string>
#include <vector>

#include "tammix/batch/convert_all.h"
#include "tammix/batch/disc_record.h"
#include "tammix/batch/movie_outcome.h"

enum RerunState {
    RERUN_NONE,        // no record to go by (none, one that cannot be read, a source that cannot be told)
    RERUN_DONE,        // the rerun handled the batch
    RERUN_SCAN_AGAIN,  // the record's movies were listed by another scan (--min-frames): scan again
};

// What the rerun did, when the folder holds a record of this disc's
// movies: RERUN_DONE with *status when it handled the batch (every movie
// verified or converted again, or the source found changed and its movies
// left). RERUN_SCAN_AGAIN with the record in *earlier, whose MIX files the
// new scan's movies of the same arguments may be verified against.
RerunState rerun_from_record(const BatchRequest& request, bool held, int* status, DiscRecord* earlier);

// True when the movie's MIX file holds the bytes its record has.
bool matches_record(const RecordedMovie& m);

// The movie's entry, its MIX file's size and SHA-1 taken where it converted.
// False, with *why, when the MIX file it wrote cannot be read back.
bool recorded_movie(const std::vector<std::string>& args, uint32_t scan_frames, const std::string& sound,
                    const MovieOutcome& outcome, RecordedMovie* movie, std::string* why);

// The end of a disc's batch: the movies' contact sheets and the disc's
// part of the page (request.page, where asked for), then, with keep, the
// record and SHA1SUMS written into the current folder, each whole or not
// at all (files: the source's, with their SHA-1, or empty to work them
// out). False with the reason on standard error when a sheet or the record
// could not be written.
bool keep_disc(const BatchRequest& request, std::vector<RecordedFile> files, DiscRecord* record,
               const std::vector<MovieOutcome>& outcomes, bool keep);

// The name a disc's sheets are titled with: its image's, without folders.
std::string disc_title(const char* source);
