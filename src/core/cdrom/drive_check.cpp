// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cdrom/drive_check.h"

#include "base/print.h"

DriveCheck cd_run_drive_checks(const CdService* cd, DiscInfo* info)
{
    if (cd->find_drive(cd->context) == -1) {
        return DRIVE_NO_SERVICE;
    }
    if (static_cast<int16_t>(cd->get_version(cd->context)) < static_cast<int16_t>(MSCDEX_MIN_VERSION)) {
        return DRIVE_OLD_SERVICE;
    }
    // The one retry of the CD-ROM access: a disc just changed makes the
    // first media-changed request fail.
    if (cd->media_changed(cd->context) == -1 && cd->media_changed(cd->context) == -1) {
        return DRIVE_NO_MEDIUM;
    }
    if (cd->device_status(cd->context) == -1) {
        return DRIVE_NOT_READY;
    }
    if (cd->disk_info(cd->context, info) == -1) {
        return DRIVE_NO_DISC_INFO;
    }
    return DRIVE_READY;
}

const char* drive_check_line(DriveCheck check)
{
    switch (check) {
    case DRIVE_READY: break;
    case DRIVE_NO_SERVICE: return "MSCDEX is not installed.";
    case DRIVE_OLD_SERVICE: return "Reuire MSCDEX Ver2.1 or later.";
    case DRIVE_NO_MEDIUM: return "Media not insert.";
    case DRIVE_NOT_READY: return "Drive not ready.";
    case DRIVE_NO_DISC_INFO: return "Not play compact disc.";
    }
    return "";
}

void cd_check_drive(const CdService* cd)
{
    DiscInfo info;
    DriveCheck check = cd_run_drive_checks(cd, &info);
    if (check != DRIVE_READY) {
        fail_run(drive_check_line(check));
    }
    // "start=%d end=%d total=%ld"
    print_text("start=");
    print_number(info.first_track);
    print_text(" end=");
    print_number(info.last_track);
    print_number_line(" total=", info.leadout_sector);
}
