// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the positional arguments into RunSettings.
#pragma once

#include <stdint.h>

#include "core/run/settings.h"

// How a decimal argument read: leading white space, an optional sign, then
// digits up to the first other character.
struct DecimalReading {
    int32_t value;    // the number, wrapped to 32 bits when it overflows
    bool has_digits;  // false for "", "-", "abc"
    bool overflowed;  // the digits do not fit a signed 32-bit number
};

DecimalReading read_decimal(const char* text);

// FPS or Sampling_rate as the run takes it: the low 8 bits of the reading.
uint8_t read_byte_argument(const char* text);

// Fills the settings from argv[1..5] (argc >= 4). FPS and Sampling_rate keep
// the low 8 bits of what they read; an argument without digits gives 0.
RunSettings parse_command_line(int argc, char** argv);

// Checks the block address and the frame count: a failure line (nullptr
// when both are valid) for one that holds no number, is negative or does not
// fit 32 bits.
const char* check_stream_numbers(char** argv);
