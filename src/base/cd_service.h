// SPDX-License-Identifier: GPL-3.0-or-later
// The six operations the run needs of the CD-ROM service (the sector read
// in two forms). The DOS program provides them through MSCDEX; the host
// program over disc images and drives. Sector numbers are HSG logical
// sectors (0 at Red Book 00:02:00).
#pragma once

#include <stdint.h>

// The data bytes of one sector as cd_read_sector delivers them.
constexpr uint32_t SECTOR_SIZE = 2048;

struct DiscInfo {
    int16_t first_track;
    int16_t last_track;
    int32_t leadout_sector;
};

// Drive letter number of the first CD-ROM drive (0 = A:), or -1 when there
// is no CD-ROM service or it names no drive.
int16_t cd_find_drive();
// Service version, major in the high byte (2.10 is 0x020A); 0 when the
// service does not answer.
uint16_t cd_get_version();
// 0 when the media-changed request succeeds, -1 when it fails.
int cd_media_changed();
// 0 when the drive is ready: door closed and it plays audio/video tracks.
int cd_device_status();
// 0 after filling *info; -1 (*info untouched) on failure.
int cd_disk_info(DiscInfo* info);
// 0 when the 2048 data bytes of `sector` stand in bytes 0..2047 of the work
// buffer; -1 when the read fails.
int cd_read_sector(int32_t sector);
// The same read for a caller that only looks at the bytes: the 2048 data
// bytes of `sector`, valid until the next read of a sector; nullptr when the
// read fails. A service that already holds them may hand them out where
// they stand rather than copy them into the work buffer.
const uint8_t* cd_sector_data(int32_t sector);
