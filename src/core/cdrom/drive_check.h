// SPDX-License-Identifier: GPL-3.0-or-later
// The drive checks that open every run, over the six CD-ROM operations
// of the service handed to the run.
#pragma once

#include <stdint.h>

#include "base/cd_service.h"

// The checks in their order, and which one failed.
enum DriveCheck {
    DRIVE_READY = 0,
    DRIVE_NO_SERVICE,    // no CD-ROM service, or it names no drive
    DRIVE_OLD_SERVICE,   // older than MSCDEX_MIN_VERSION
    DRIVE_NO_MEDIUM,     // the media-changed request fails, also when retried
    DRIVE_NOT_READY,     // door open, or the drive plays no audio/video tracks
    DRIVE_NO_DISC_INFO,  // no table of contents
};

// Runs the checks until one fails; on DRIVE_READY *info holds the disc's
// tracks and lead-out. Prints nothing.
DriveCheck cd_run_drive_checks(const CdService* cd, DiscInfo* info);

// The run's line for a failed check.
const char* drive_check_line(DriveCheck check);

// Runs the checks and prints the disc line; ends the run with the failed
// check's line.
void cd_check_drive(const CdService* cd);
