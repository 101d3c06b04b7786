// SPDX-License-Identifier: GPL-3.0-or-later
// The MSCDEX request code (mscdex.cpp) behind the six CD-ROM operations,
// and the multiplex interrupt 2Fh as it sees it. The DOS program implements these two functions with inline assembly
// (src/dos/int2f.cpp); host tests put a scripted service in their place.
#pragma once

#include <stdint.h>

#include "base/cd_service.h"

// The registers that MSCDEX's functions take and answer in.
struct MscdexRegs {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t es;  // with bx, the far address of a device request
};

// Raises interrupt 2Fh with AX, BX, CX and ES loaded from regs, and stores
// AX, BX and CX back when the service returns.
void mscdex_int2f(MscdexRegs* regs);

// The far address (segment in the high word, offset in the low word) of an
// object in the program's own data, as requests and transfers are addressed.
uint32_t mscdex_far_address(const void* object);

// The drive letter number that every device request is addressed to: the
// first CD-ROM drive, as find_drive found it.
extern int16_t cd_drive;

// The six CD-ROM operations over MSCDEX, for the run.
extern const CdService mscdex_service;

// Red Book address (frame in the lowest byte, then second, then minute; the
// fourth byte ignored) to an HSG sector number.
int32_t red_book_to_sector(uint32_t address);
