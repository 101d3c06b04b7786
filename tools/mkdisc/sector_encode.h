// SPDX-License-Identifier: GPL-3.0-or-later
// The data sectors of the maker's images: sync, header and subheader laid
// out here, the EDC and the P/Q parity sealed by the disc library, the
// same code that checks them when an image is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "disc/sector_read.h"

constexpr size_t RAW_SECTOR_BYTES = RAW_SECTOR_SIZE;
constexpr size_t USER_DATA_BYTES = 2048;
// Red Book 00:02:00 is sector 0: absolute addresses are LSN + 150.
constexpr int32_t MSF_OFFSET = SECTOR_ADDRESS_SHIFT;

enum class DataMode {
    mode1_2352,   // MODE1/2352: full raw sector
    mode1_2048,   // MODE1/2048: user data only
    mode2_form1,  // MODE2/2352, every sector Form 1
};

// Bytes one sector of this mode takes in an image file.
size_t data_sector_bytes(DataMode mode);

// Writes the sector at `lsn` holding `user` (2048 bytes) in the mode's image
// form to `out` (data_sector_bytes(mode) bytes).
void encode_data_sector(DataMode mode, int32_t lsn, const uint8_t* user, uint8_t* out);

// The absolute address of `lsn` as BCD minute, second, frame.
void lsn_to_bcd_msf(int32_t lsn, uint8_t* msf);
