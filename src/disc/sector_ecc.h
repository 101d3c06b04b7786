// SPDX-License-Identifier: GPL-3.0-or-later
// The P and Q parity of a CD-ROM data sector (Mode 1, Mode 2 Form 1): a
// product of Reed-Solomon codes over GF(2^8) (x^8+x^4+x^3+x^2+1) laid over
// bytes 12 onward of the 2352-byte raw sector, those from 12 to 2075 in 24
// rows of 86. P: a (26,24) codeword down each of the 86 columns, its two
// parity bytes at 2076 + m and 2162 + m. Q: a (45,43) codeword along each
// of 52 diagonals through the rows and P, its two at 2248 + q and
// 2300 + q. Both bytes of a parity pair make the codeword's bytes sum to
// zero, plain and weighted by 2^(n-1-i) for byte i of n. A Mode 2
// sector's header counts as zeros, so that its parity does not depend on
// its address.
#pragma once

#include <stdint.h>

// Writes the P and Q parity of a raw sector of `mode` (1, or 2 for Form 1)
// from its bytes 12..2075, the fastest way this processor has.
void make_sector_parity(uint8_t* sector, int mode);

// The ways of computing it: sixteen codewords at a time in the compiler's
// vectors, on every processor; 64 at a time in 512-bit registers, on x86
// processors with AVX-512 and GFNI (sector_ecc_wide.h).
enum ParityWay { PARITY_PORTABLE, PARITY_WIDE };

// True when this processor can compute the parity `way`.
bool parity_way_available(ParityWay way);

// make_sector_parity computed `way`, which must be available.
void make_sector_parity_with(ParityWay way, uint8_t* sector, int mode);

// Mends bytes 12..2351 of a raw sector of `mode` as a drive does: every P
// codeword with one wrong byte is corrected, then every Q codeword, and
// again while that changes something. Answers the bytes changed once every
// codeword holds; -1 when some still does not (the sector is then left as
// the corrections made it). A Mode 2 sector's header is never changed.
int mend_sector_parity(uint8_t* sector, int mode);
