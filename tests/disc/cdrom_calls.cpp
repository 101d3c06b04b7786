// SPDX-License-Identifier: GPL-3.0-or-later
#include "cdrom_calls.h"

#include <gtest/gtest.h>

#include "base/cd_service.h"
#include "base/work_buffer.h"
#include "host/cdrom_service.h"

CallResult open_source(const char* path)
{
    host_cdrom_select(path);
    testing::internal::CaptureStderr();
    int status = cd_find_drive();
    return {status, testing::internal::GetCapturedStderr()};
}

CallResult read_sector(int32_t lsn)
{
    testing::internal::CaptureStderr();
    int status = cd_read_sector(lsn);
    return {status, testing::internal::GetCapturedStderr()};
}

std::vector<uint8_t> sector_bytes()
{
    return std::vector<uint8_t>(work_buffer, work_buffer + SECTOR_SIZE);
}
