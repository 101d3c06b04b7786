// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's input side under any bytes: a file read as pictures and as
// sound gives what was asked or one line of reason, never a crash.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// Empty when the input was read or refused as it should be.
std::string check_input(const uint8_t* data, size_t size);
