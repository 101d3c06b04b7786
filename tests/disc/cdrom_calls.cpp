// SPDX-License-Identifier: GPL-3.0-or-later
#include "cdrom_calls.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> last_read(SECTOR_SIZE);

}  // namespace

CallResult open_source(const char* path)
{
    host_cdrom_select(path);
    testing::internal::CaptureStderr();
    int status = host_cdrom_service()->find_drive(host_cdrom_service()->context);
    return {status, testing::internal::GetCapturedStderr()};
}

int cd_read_sector(int32_t sector)
{
    const uint8_t* data = cd_sector_data(sector);
    if (data == nullptr) {
        return -1;
    }
    last_read.assign(data, data + SECTOR_SIZE);
    return 0;
}

CallResult read_sector(int32_t lsn)
{
    testing::internal::CaptureStderr();
    int status = cd_read_sector(lsn);
    return {status, testing::internal::GetCapturedStderr()};
}

std::vector<uint8_t> sector_bytes()
{
    return last_read;
}
