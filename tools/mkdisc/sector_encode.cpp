// SPDX-License-Identifier: GPL-3.0-or-later
#include "sector_encode.h"

#include <cstring>

#include "disc/sector_check.h"

namespace {

uint8_t to_bcd(int v)
{
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

void put_sync_and_header(uint8_t* out, int32_t lsn, uint8_t mode)
{
    std::memcpy(out, SECTOR_SYNC, SECTOR_SYNC_SIZE);
    lsn_to_bcd_msf(lsn, out + SECTOR_ADDRESS);
    out[SECTOR_MODE_BYTE] = mode;
}

}  // namespace

size_t data_sector_bytes(DataMode mode)
{
    return mode == DataMode::mode1_2048 ? USER_DATA_BYTES : RAW_SECTOR_BYTES;
}

void lsn_to_bcd_msf(int32_t lsn, uint8_t* msf)
{
    int32_t abs = lsn + MSF_OFFSET;
    msf[0] = to_bcd(abs / (60 * 75));
    msf[1] = to_bcd(abs / 75 % 60);
    msf[2] = to_bcd(abs % 75);
}

void encode_data_sector(DataMode mode, int32_t lsn, const uint8_t* user, uint8_t* out)
{
    switch (mode) {
    case DataMode::mode1_2048: std::memcpy(out, user, USER_DATA_BYTES); return;
    case DataMode::mode1_2352:
        // The 8 bytes between the EDC and the parity stay zero.
        std::memset(out, 0, RAW_SECTOR_BYTES);
        put_sync_and_header(out, lsn, 1);
        std::memcpy(out + 16, user, USER_DATA_BYTES);
        seal_raw_sector(out);
        return;
    case DataMode::mode2_form1: {
        std::memset(out, 0, RAW_SECTOR_BYTES);
        put_sync_and_header(out, lsn, 2);
        // Subheader, twice: file 0, channel 0, submode "data" (Form 1), coding 0.
        static const uint8_t subheader[8] = {0, 0, 0x08, 0, 0, 0, 0x08, 0};
        std::memcpy(out + 16, subheader, 8);
        std::memcpy(out + 24, user, USER_DATA_BYTES);
        seal_raw_sector(out);
        return;
    }
    }
}
