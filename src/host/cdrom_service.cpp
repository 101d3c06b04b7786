// SPDX-License-Identifier: GPL-3.0-or-later
// The six CD-ROM operations of the host program, served by the source that
// host_cdrom_select chose and the first cd_find_drive opened.
#include "host/cdrom_service.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/cd_service.h"
#include "base/work_buffer.h"
#include "core/cdrom/drive_check.h"
#include "disc/disc_layout.h"
#include "disc/open_source.h"
#include "disc/report.h"
#include "disc/track_list.h"

namespace {

// What the DOS program would see of a first CD-ROM drive D:, under the
// oldest MSCDEX the run accepts.
enum { HOST_DRIVE = 3 };

bool have_path;
std::string selected_path;
std::unique_ptr<DiscSource> source;
std::string told_no_medium;  // why the open source has no disc, once told
pid_t opened_by;             // the process that opened it: a forked conversion reports only its own reads

// The one note of the run on sectors taken unchecked, for the source the
// run is done with.
void report_unsealed()
{
    const int64_t count = source != nullptr && opened_by == getpid() ? source->unsealed_sectors() : 0;
    if (count > 0) {
        cdrom_report("%lld sector%s of '%s' read as %s stored, unchecked: %s EDC and P/Q parity were never "
                     "written (all zeros)",
                     static_cast<long long>(count), count == 1 ? "" : "s", source->name.c_str(),
                     count == 1 ? "it is" : "they are", count == 1 ? "its" : "their");
    }
}

}  // namespace

void host_cdrom_select(const char* path)
{
    static bool reported_at_exit = false;
    if (!reported_at_exit) {
        reported_at_exit = atexit(report_unsealed) == 0;
    }
    report_unsealed();
    source.reset();
    told_no_medium.clear();
    have_path = path != nullptr;
    selected_path = have_path ? path : "";
}

int16_t cd_find_drive()
{
    if (source == nullptr) {
        source = open_disc_source(have_path ? selected_path.c_str() : nullptr);
        opened_by = getpid();
    }
    return source != nullptr ? HOST_DRIVE : -1;
}

uint16_t cd_get_version()
{
    return MSCDEX_MIN_VERSION;
}

int cd_media_changed()
{
    // An image never changes. A drive without a disc fails the request, as
    // MSCDEX's does; the run asks twice, and the reason is told once.
    std::string why;
    if (source == nullptr || source->has_medium(&why)) {
        return 0;
    }
    if (why != told_no_medium) {
        cdrom_report("'%s': %s", source->name.c_str(), why.c_str());
        told_no_medium = why;
    }
    return -1;
}

int cd_device_status()
{
    std::string why;
    if (source == nullptr) {
        return -1;
    }
    if (source->ready(&why)) {
        return 0;
    }
    cdrom_report("'%s': %s", source->name.c_str(), why.c_str());
    return -1;
}

int cd_disk_info(DiscInfo* info)
{
    std::string why;
    DiscInfo read;
    if (source == nullptr) {
        return -1;
    }
    if (!source->toc(&read, &why)) {
        cdrom_report("'%s': %s", source->name.c_str(), why.c_str());
        return -1;
    }
    *info = read;
    return 0;
}

const uint8_t* cd_sector_data(int32_t sector)
{
    std::string why;
    if (source == nullptr) {
        return nullptr;
    }
    if (const uint8_t* data = source->read_in_place(sector, work_buffer, &why)) {
        return data;
    }
    cdrom_report("cannot read sector %ld of '%s': %s", static_cast<long>(sector), source->name.c_str(), why.c_str());
    return nullptr;
}

int cd_read_sector(int32_t sector)
{
    const uint8_t* data = cd_sector_data(sector);
    if (data == nullptr) {
        return -1;
    }
    if (data != work_buffer) {
        memcpy(work_buffer, data, SECTOR_SIZE);
    }
    return 0;
}

std::vector<TrackRange> host_cdrom_data_tracks()
{
    return source != nullptr ? source->data_tracks() : std::vector<TrackRange>();
}

DiscSource* host_cdrom_source()
{
    return source.get();
}

const DiscLayout* host_cdrom_layout()
{
    return source != nullptr ? source->layout() : nullptr;
}

bool host_cdrom_holds_file(const char* name)
{
    struct stat target;
    if (stat(name, &target) != 0) {
        return false;
    }
    struct stat file;
    if (have_path && stat(selected_path.c_str(), &file) == 0 && file.st_dev == target.st_dev &&
        file.st_ino == target.st_ino && S_ISREG(target.st_mode)) {
        return true;
    }
    if (source == nullptr) {
        return false;
    }
    if (const DiscLayout* layout = source->layout()) {
        for (const std::string& path : layout->held) {
            if (stat(path.c_str(), &file) == 0 && file.st_dev == target.st_dev && file.st_ino == target.st_ino) {
                return true;
            }
        }
    }
    for (int fd : source->image_files()) {
        if (fstat(fd, &file) == 0 && file.st_dev == target.st_dev && file.st_ino == target.st_ino) {
            return true;
        }
    }
    return false;
}

int list_tracks()
{
    const DiscLayout* layout = nullptr;
    if (cd_find_drive() != -1) {
        // A drive that cannot be read says why: no disc, the tray open, not
        // ready, no table of contents.
        std::string why;
        DiscInfo info;
        if (!source->has_medium(&why) || !source->ready(&why) || !source->toc(&info, &why)) {
            cdrom_report("'%s': %s", source->name.c_str(), why.c_str());
        } else {
            layout = host_cdrom_layout();
        }
    }
    if (layout == nullptr) {
        fprintf(stderr, "tammix: no track list: the source cannot be read\n");
        return 1;
    }
    const std::string text = track_table(*layout);
    fputs(text.c_str(), stdout);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "tammix: cannot write to standard output: %s\n", strerror(errno));
        return 1;
    }
    return 0;
}
