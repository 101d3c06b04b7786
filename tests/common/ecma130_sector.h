// SPDX-License-Identifier: GPL-3.0-or-later
// CD-ROM data sectors built and checked the plain way, a bit or a byte at
// a time straight from ECMA-130's rules, for tests to hold the reader's,
// the test-disc maker's and mixput's faster code against.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// The EDC, a bit at a time: x^32+x^31+x^16+x^15+x^4+x^3+x+1, lowest bit
// first, from 0, no final inversion.
uint32_t plain_edc(const uint8_t* bytes, size_t length);

// The P and Q parity of a 2352-byte raw sector of `mode` (1, or 2 for
// Form 1, whose header counts as zeros), each pair the remainder of a
// codeword's bytes times x^2 divided by (x - 1)(x - 2) over GF(2^8).
void plain_parity(uint8_t* sector, int mode);

// The 2352-byte raw sector at `lsn` holding `user` (2048 bytes): Mode 1,
// or Mode 2 Form 1 with the subheader 00 00 08 00 twice. Its sync, its
// header (the address in BCD minutes, seconds and frames of lsn + 150),
// its EDC and parity; a Mode 1 sector's 8 reserved bytes are zeros.
std::vector<uint8_t> plain_sector(int mode, int32_t lsn, const uint8_t* user);

// The 2352-byte Mode 2 Form 2 sector at `lsn` holding `user` (2324 bytes),
// its EDC over the subheader and user data.
std::vector<uint8_t> plain_form2_sector(int32_t lsn, const uint8_t* user);

// "" when the 2352-byte Mode 1 or Mode 2 Form 1 sector's EDC and parity
// are right, otherwise what is wrong: the EDC a bit at a time, and the two
// syndromes of every P and Q codeword, which are zero for a codeword (a
// check apart from plain_parity's division).
std::string ecma130_sector_fault(const uint8_t* sector);
