// SPDX-License-Identifier: GPL-3.0-or-later
// The host CD-ROM operations as the tests call them: each with what it
// wrote to standard error.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

struct CallResult {
    int status;
    std::string errors;  // standard error during the call
};

// host_cdrom_select(path) then cd_find_drive().
CallResult open_source(const char* path);
CallResult read_sector(int32_t lsn);
// The first 2048 bytes of the work buffer.
std::vector<uint8_t> sector_bytes();
