// SPDX-License-Identifier: GPL-3.0-or-later
// The host CD-ROM operations as the tests call them: each with what it
// wrote to standard error, and the table's operations by name.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "base/cd_service.h"
#include "tammix/cdrom_service.h"

struct CallResult {
    int status;
    std::string errors;  // standard error during the call
};

// host_cdrom_select(path) then the table's find_drive.
CallResult open_source(const char* path);
// The table's sector_data: 0 with the bytes kept for sector_bytes, or -1.
CallResult read_sector(int32_t lsn);
// The 2048 bytes the last read_sector (or cd_read_sector) delivered.
std::vector<uint8_t> sector_bytes();

// The operations of host_cdrom_service(), one call each.
inline uint16_t cd_get_version()
{
    return host_cdrom_service()->get_version(host_cdrom_service()->context);
}
inline int cd_media_changed()
{
    return host_cdrom_service()->media_changed(host_cdrom_service()->context);
}
inline int cd_device_status()
{
    return host_cdrom_service()->device_status(host_cdrom_service()->context);
}
inline int cd_disk_info(DiscInfo* info)
{
    return host_cdrom_service()->disk_info(host_cdrom_service()->context, info);
}
inline const uint8_t* cd_sector_data(int32_t sector)
{
    return host_cdrom_service()->sector_data(host_cdrom_service()->context, sector);
}
// cd_sector_data, its bytes kept for sector_bytes: 0, or -1 when it fails.
int cd_read_sector(int32_t sector);
