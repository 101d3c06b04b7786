// SPDX-License-Identifier: GPL-3.0-or-later
// What a raw Mode 1 or Mode 2 Form 1 sector computes from its own bytes:
// its EDC and its P/Q parity (and the sync pattern, which CD codecs leave
// out with the parity).
#pragma once

#include <stdint.h>

// Rebuilds the sync pattern and the P and Q parity of a 2352-byte Mode 1
// or Mode 2 Form 1 sector whose header, data and EDC are in place.
void restore_sector_sync_and_ecc(uint8_t* sector);

// Computes the EDC and then the P and Q parity of a 2352-byte Mode 1 or
// Mode 2 Form 1 sector (the mode as byte 15 gives it) from its sync,
// header, subheader and user data, as a sector whose data has changed
// needs them.
void sector_rebuild_edc_ecc(uint8_t* sector);
