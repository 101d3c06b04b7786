// SPDX-License-Identifier: GPL-3.0-or-later
// The P and Q parity of sector_ecc.h worked 64 codewords' bytes at a time
// in 512-bit registers, on x86 processors with AVX-512 (BW, VBMI) and
// GFNI: the same bytes as the portable way.
#pragma once

#include <stdint.h>

// True when this processor has what make_parity_wide needs.
bool parity_wide_available();

// Writes P at region + 2064 and Q at region + 2236 from the 2064 bytes of
// region (a sector from its byte 12, a Mode 2 header already zeroed).
void make_parity_wide(uint8_t* region);
