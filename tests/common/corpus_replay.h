// SPDX-License-Identifier: GPL-3.0-or-later
// The replay of a fuzz target's corpus without libFuzzer: every file of the
// folders named on the command line, in name order, through the target's
// check, so that the seeds and every input the fuzzer ever kept as a
// finding stay tested in the ordinary build and under the sanitizers.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// What the check says of one input: empty when it holds.
using CorpusCheck = std::string (*)(const uint8_t* data, size_t size);

// The whole program: prints each failure and a count; 0 only when at least
// one input was checked and none failed, 1 otherwise (also for a folder
// that cannot be read).
int replay_corpus(int argc, char** argv, CorpusCheck check);
