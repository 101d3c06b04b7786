// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/chd/chd_ecc.h"

#include <string.h>

#include "disc/sector_ecc.h"
#include "disc/sector_read.h"

void restore_sector_sync_and_ecc(uint8_t* sector)
{
    memcpy(sector, SECTOR_SYNC, sizeof SECTOR_SYNC);
    make_sector_parity(sector, sector[SECTOR_MODE_BYTE]);
}
