// SPDX-License-Identifier: GPL-3.0-or-later
// The sync pattern and P/Q parity that CD codecs leave out of a data
// sector when it can be rebuilt from the rest.
#pragma once

#include <stdint.h>

// Rebuilds the sync pattern and the P and Q parity of a 2352-byte Mode 1
// or Mode 2 Form 1 sector whose header, data and EDC are in place.
void restore_sector_sync_and_ecc(uint8_t* sector);
