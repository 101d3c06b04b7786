#include "cdrom/drive_check.h"

#include "cdrom/cd_service.h"
#include "run/print.h"

int16_t cd_drive = -1;

int32_t red_book_to_sector(uint32_t address)
{
    int32_t frame = static_cast<int8_t>(address & 0xFFu);
    int32_t second = static_cast<int8_t>((address >> 8) & 0xFFu);
    int32_t minute = static_cast<int8_t>((address >> 16) & 0xFFu);
    return (minute * 60 + second - 2) * 75 + frame;
}

void cd_check_drive()
{
    cd_drive = cd_find_drive();
    if (cd_drive == -1) {
        fail_run("MSCDEX is not installed.");
    }
    if (static_cast<int16_t>(cd_get_version()) < static_cast<int16_t>(MSCDEX_MIN_VERSION)) {
        fail_run("Reuire MSCDEX Ver2.1 or later.");
    }
    // The one retry of the CD-ROM access: a disc just changed makes the
    // first media-changed request fail.
    if (cd_media_changed() == -1 && cd_media_changed() == -1) {
        fail_run("Media not insert.");
    }
    if (cd_device_status() == -1) {
        fail_run("Drive not ready.");
    }
    if (cd_disk_info() == -1) {
        fail_run("Not play compact disc.");
    }
    // "start=%d end=%d total=%ld"
    print_text("start=");
    print_number(disc_info.first_track);
    print_text(" end=");
    print_number(disc_info.last_track);
    print_number_line(" total=", disc_info.leadout_sector, "");
}
