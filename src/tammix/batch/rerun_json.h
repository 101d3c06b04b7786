// SPDX-License-Identifier: GPL-3.0-or-later
// A rerun from a disc's record as one JSON object, in the form of the
// scan's (batch_json.h) with what the record holds of each movie: no scan
// ran, so no sizes or notes of one.
#pragma once

#include <string>
#include <vector>

#include "tammix/batch/disc_record.h"
#include "tammix/batch/movie_outcome.h"

// source_changed: the source is not the one recorded, and its movies were
// left. Ends with '\n'.
std::string rerun_json(const char* source, const DiscRecord& record, const std::vector<MovieOutcome>& outcomes,
                       bool source_changed);
