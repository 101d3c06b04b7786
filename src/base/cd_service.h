// SPDX-License-Identifier: GPL-3.0-or-later
// The six operations the run needs of the CD-ROM service, as a table of
// functions the program fills and hands to the run: the DOS program's
// through MSCDEX, the host programs' over a disc image or a drive. Sector
// numbers are HSG logical sectors (0 at Red Book 00:02:00).
#pragma once

#include <stdint.h>

// The data bytes of one sector as sector_data delivers them.
constexpr uint32_t SECTOR_SIZE = 2048;

// The oldest CD-ROM service version the run accepts (2.10).
enum { MSCDEX_MIN_VERSION = 0x020A };

struct DiscInfo {
    int16_t first_track;
    int16_t last_track;
    int32_t leadout_sector;
};

struct CdService {
    // Handed back to every operation: the filler's own state.
    void* context;
    // Drive letter number of the first CD-ROM drive (0 = A:), or -1 when
    // there is no CD-ROM service or it names no drive.
    int16_t (*find_drive)(void* context);
    // Service version, major in the high byte (2.10 is 0x020A); 0 when the
    // service does not answer.
    uint16_t (*get_version)(void* context);
    // 0 when the media-changed request succeeds, -1 when it fails.
    int (*media_changed)(void* context);
    // 0 when the drive is ready: door closed and it plays audio/video
    // tracks.
    int (*device_status)(void* context);
    // 0 after filling *info; -1 (*info untouched) on failure.
    int (*disk_info)(void* context, DiscInfo* info);
    // The 2048 data bytes of `sector`, valid until the next read of a
    // sector; nullptr when the read fails. A service that already holds
    // them may hand them out where they stand rather than copy them into
    // the work buffer.
    const uint8_t* (*sector_data)(void* context, int32_t sector);
};
