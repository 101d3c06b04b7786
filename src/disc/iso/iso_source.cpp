// SPDX-License-Identifier: GPL-3.0-or-later
// Plain ISO images: nothing but 2048-byte sectors, one data track.
#include "disc/iso/iso_source.h"

#include <string.h>
#include <unistd.h>

#include "disc/image_source.h"
#include "disc/open_file.h"
#include "disc/raw_search.h"
#include "disc/report.h"
#include "disc/sector_read.h"

namespace {

enum { VOLUME_DESCRIPTOR = 16 * 2048 };  // where an ISO 9660 volume describes itself

}  // namespace

bool holds_iso_image(const FileHead& file, std::string* why)
{
    char volume[6] = {0};
    size_t got = 0;
    if (!read_file_at(file.fd, VOLUME_DESCRIPTOR, volume, sizeof volume, &got, why)) {
        return false;
    }
    if (got == sizeof volume && memcmp(volume + 1, "CD001", 5) == 0) {
        return true;
    }
    return file.size % SECTOR_MODE1_2048.size == 0 && !holds_raw_sectors(file, why) && why->empty();
}

std::unique_ptr<DiscSource> open_iso_source(const char* path, std::string* why)
{
    std::string reason;
    int fd;
    int64_t size = 0;
    const int64_t sector_size = SECTOR_MODE1_2048.size;
    if (open_regular_file(path, &fd, &size, &reason)) {
        close(fd);
        if (size == 0) {
            reason = "the file is empty";
        } else if (size % sector_size != 0) {
            reason = "its size is not a multiple of 2048 bytes (a raw image needs its cue sheet)";
        } else if (size / sector_size > INT32_MAX) {
            reason = "it has more sectors than a sector number can count";
        } else {
            DiscLayout disc;
            disc.files.push_back({path, 0, size});
            disc.held.push_back(path);
            LaidTrack track;
            track.number = 1;
            track.format = &SECTOR_MODE1_2048;
            track.end = static_cast<int32_t>(size / sector_size);
            track.file = 0;
            disc.tracks.push_back(track);
            int64_t lsn = 0;
            add_extent(&disc, &lsn, track.end, 0, 0, 0, &reason);
            disc.leadout = track.end;
            return open_layout_source(path, std::move(disc), why);
        }
    }
    *why = report_text("cannot open '%s': %s", path, reason.c_str());
    return nullptr;
}
