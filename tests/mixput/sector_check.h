// SPDX-License-Identifier: GPL-3.0-or-later
// The EDC and P/Q parity of a raw data sector checked from ECMA-130 alone:
// a bit-by-bit CRC and the syndromes of the Reed-Solomon product code,
// written here apart from the product's encoders.
#pragma once

#include <stdint.h>

#include <string>

// "" when the 2352-byte Mode 1 or Mode 2 Form 1 sector's EDC and parity
// are right, otherwise what is wrong.
std::string ecma130_sector_fault(const uint8_t* sector);
