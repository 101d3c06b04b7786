// SPDX-License-Identifier: GPL-3.0-or-later
// What became of one movie of a batch.
#pragma once

#include <string>
#include <vector>

struct MovieOutcome {
    // VERIFIED: a MIX file of an earlier run, found as its record has it.
    enum Result { COMPLETED, FAILED, SKIPPED, VERIFIED } result;
    std::string line;  // "Completed.", the run's failure line, or why it was skipped
    int status;        // the run's exit status; -1 when it has none (skipped, signal)
    // The run's lines on standard error, the reason of a failure among them.
    std::vector<std::string> messages = {};
};

enum { MOVIE_RESULT_COUNT = 4 };
