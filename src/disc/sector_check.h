// SPDX-License-Identifier: GPL-3.0-or-later
// A raw data sector checked as a drive checks it: its EDC first, and only
// when that fails its P/Q parity, which mends what it can before the EDC is
// checked again. And the other way, a sector's EDC and parity made anew.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The bytes of a 2352-byte raw sector of `mode` (1, or 2 for Form 1) that
// its EDC covers: Mode 1 from the sync to the end of the user data (0 to
// 2063), Mode 2 Form 1 its subheader and user data (16 to 2071). The EDC
// follows them, little-endian.
struct EdcSpan {
    int from;
    int length;
};
EdcSpan edc_span(int mode);

// True when the four bytes after span[0..length-1] are its EDC.
bool edc_matches(const uint8_t* span, size_t length);

// Mends a raw sector of `mode` whose EDC fails: its parity corrects what
// it can (mend_sector_parity), and the EDC must then hold. Answers the
// bytes changed; -1, with the sector as it was, when it cannot be mended.
int mend_raw_sector(uint8_t* sector, int mode);

// Writes the EDC and the P/Q parity of a raw sector from its sync, header,
// subheader and user data, as its mode byte and submode say: Mode 1 and
// Mode 2 Form 1 get both; Mode 2 Form 2 gets its EDC (16 to 2347, at 2348)
// and has no parity. The 8 bytes a Mode 1 sector keeps between its EDC and
// its parity are left as they are (zeros in a sector as made).
void seal_raw_sector(uint8_t* sector);
