// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/image_source.h"

#include <string.h>
#include <unistd.h>

#include "disc/open_file.h"
#include "disc/report.h"
#include "disc/sector_read.h"

namespace {

class ImageSource : public DiscSource {
public:
    DiscLayout disc;
    std::vector<int> fds;  // one per layout file, open for the whole run
    SectorReadAhead ahead;
    const LaidExtent* last_read = nullptr;  // the extent of the last sector read, all data

    ~ImageSource() override
    {
        for (int fd : fds) {
            close(fd);
        }
    }

    std::vector<int> image_files() const override { return fds; }

    const DiscLayout* layout() const override { return &disc; }

    bool read(int32_t lsn, uint8_t* out, std::string* why) override
    {
        const uint8_t* data = read_in_place(lsn, out, why);
        if (data != nullptr && data != out) {
            memcpy(out, data, SECTOR_SIZE);
        }
        return data != nullptr;
    }

    // Sectors in the read-ahead window are handed out where they stand.
    const uint8_t* read_in_place(int32_t lsn, uint8_t* scratch, std::string* why) override
    {
        // A stream reads on through one extent of data sectors; only a
        // sector outside the extent of the last one read is looked up.
        if (last_read == nullptr || lsn < last_read->first || lsn - last_read->first >= last_read->count) {
            *why = why_not_data(disc, lsn);
            if (!why->empty()) {
                return nullptr;
            }
            last_read = find_extent(disc, lsn);
        }
        const LaidExtent& extent = *last_read;
        const SectorFormat& format = *disc.tracks[extent.track].format;
        const ImageFile& file = disc.files[extent.file];
        const int64_t offset =
            file.data_start + extent.byte_offset + static_cast<int64_t>(lsn - extent.first) * format.size;
        const int64_t end = file.data_start + extent.byte_offset + static_cast<int64_t>(extent.count) * format.size;
        SectorTaken taken;
        const uint8_t* data = user_data_ahead(&ahead, fds[extent.file], offset, end, format, file.path.c_str(),
                                              lsn + disc.tracks[extent.track].address_shift, scratch, &taken, why);
        if (taken.mended > 0) {
            note(mended_sector_note(lsn, name.c_str(), taken.mended));
        }
        if (data != nullptr && taken.unsealed) {
            count_unsealed(lsn);
        }
        return data;
    }

    bool read_stored(int32_t lsn, int32_t count, uint8_t* out, std::string* why) override
    {
        const LaidExtent* extent = find_extent(disc, lsn);
        if (extent == nullptr || extent->file < 0 || count > extent->count - (lsn - extent->first)) {
            *why = "sector " + std::to_string(lsn) + " is not stored in a file";
            return false;
        }
        const SectorFormat& format = *disc.tracks[extent->track].format;
        const ImageFile& file = disc.files[extent->file];
        const int64_t offset =
            file.data_start + extent->byte_offset + static_cast<int64_t>(lsn - extent->first) * format.size;
        const size_t bytes = static_cast<size_t>(count) * format.size;
        size_t got;
        std::string reason;
        if (!read_file_at(fds[extent->file], offset, out, bytes, &got, &reason)) {
            *why = "'" + file.path + "': " + reason;
            return false;
        }
        if (got < bytes) {
            *why = "'" + file.path + "' ends inside sector " +
                   std::to_string(lsn + static_cast<int32_t>(got / format.size));
            return false;
        }
        if (file.big_endian_audio && !sector_is_data(format)) {
            swap_sample_bytes(out, bytes);
        }
        return true;
    }

    bool stored_in_file(int32_t lsn, int32_t count, int* fd, int64_t* offset) const override
    {
        const LaidExtent* extent = find_extent(disc, lsn);
        if (extent == nullptr || extent->file < 0 || count > extent->count - (lsn - extent->first)) {
            return false;
        }
        const SectorFormat& format = *disc.tracks[extent->track].format;
        const ImageFile& file = disc.files[extent->file];
        if (file.big_endian_audio && !sector_is_data(format)) {
            return false;
        }
        *fd = fds[extent->file];
        *offset = file.data_start + extent->byte_offset + static_cast<int64_t>(lsn - extent->first) * format.size;
        return true;
    }

    // The INDEX 01 sector of every data track must be what the track's
    // format says; otherwise the image is not what its sheet or its size
    // claims, and nothing of it is read. Its EDC is left to the read of
    // that sector: a damaged sector is no sign of the wrong format.
    bool check_tracks(std::string* why)
    {
        for (const LaidTrack& track : disc.tracks) {
            const LaidExtent* e = find_extent(disc, track.index1);
            if (!sector_is_data(*track.format) || e == nullptr || e->file < 0) {
                continue;
            }
            const ImageFile& file = disc.files[e->file];
            const int64_t offset =
                file.data_start + e->byte_offset + static_cast<int64_t>(track.index1 - e->first) * track.format->size;
            const std::string name = "track " + std::to_string(track.number);
            std::string reason;
            uint8_t sector[RAW_SECTOR_SIZE];
            if (track.format->mode != 0 || track.format->subheader >= 0) {
                // Failures of the file itself are left to the read of that
                // sector; a Form 2 sector is a real Mode 2 sector.
                if (read_stored_sector(fds[e->file], offset, *track.format, file.path.c_str(), sector, &reason) &&
                    !sector_is_of_format(sector, *track.format, &reason) && reason != "it is a Mode 2 Form 2 sector") {
                    *why = name + " is said to be " + track.format->name + ", but its sector " +
                           std::to_string(track.index1) + " is not (" + reason + ")";
                    return false;
                }
                continue;
            }
            uint8_t head[SECTOR_SYNC_SIZE];
            if (pread(fds[e->file], head, SECTOR_SYNC_SIZE, static_cast<off_t>(offset)) == SECTOR_SYNC_SIZE &&
                memcmp(head, SECTOR_SYNC, SECTOR_SYNC_SIZE) == 0) {
                *why = name + " is said to hold " + std::to_string(track.format->size) + "-byte sectors, but '" +
                       file.path + "' holds raw 2352-byte sectors there";
                return false;
            }
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<DiscSource> open_layout_source(const char* path, DiscLayout layout, std::string* why)
{
    std::unique_ptr<ImageSource> source(new ImageSource);
    source->disc = std::move(layout);
    std::string reason;
    for (const ImageFile& file : source->disc.files) {
        int fd;
        int64_t size;
        if (!open_regular_file(file.path, &fd, &size, &reason)) {
            *why = report_text("cannot open '%s', named in '%s': %s", file.path.c_str(), path, reason.c_str());
            return nullptr;
        }
        source->fds.push_back(fd);
    }
    if (source->disc.tracks.empty()) {
        *why = report_text("cannot open '%s': it holds no track", path);
        return nullptr;
    }
    if (!source->check_tracks(&reason)) {
        *why = report_text("cannot open '%s': %s", path, reason.c_str());
        return nullptr;
    }
    learn_address_shifts(source.get(), &source->disc);
    source->name = path;
    return source;
}
