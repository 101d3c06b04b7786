// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a fuzz target built with tammix_fuzz_target: the one
// function its source defines, which both the libFuzzer target and the
// replay of its corpus call.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// What went wrong with one input: empty when all held. A crash or a
// sanitizer report inside it is the other way of failing.
std::string fuzz_check(const uint8_t* data, size_t size);
