// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixput/lone_sectors.h"

#include "disc/open_file.h"

namespace {

const uint8_t* lone_sector_data(void* context, int32_t lsn)
{
    LoneSectors* lone = static_cast<LoneSectors*>(context);
    const DiscLayout* layout = lone->source->layout();
    const LaidExtent* extent = layout == nullptr ? nullptr : find_extent(*layout, lsn);
    int fd = -1;
    int64_t offset = 0;
    // An extent without a file (file below 0) has no stored bytes to read here, so its sectors go
    // to the source's own operations.
    if (extent != nullptr && extent->file >= 0 && lone->source->stored_in_file(lsn, 1, &fd, &offset)) {
        const LaidTrack& track = layout->tracks[extent->track];
        const SectorFormat& format = *track.format;
        size_t got = 0;
        std::string why;
        // The tests run in this order because the soundness check looks at the whole stored
        // sector, which is filled only after a read of full length.
        if (sector_is_data(format) && read_file_at(fd, offset, lone->stored, format.size, &got, &why) &&
            got == format.size && stored_sector_sound(track, lsn, lone->stored)) {
            lone->read.push_back(lsn);
            // The pointer leads into lone->stored, so the next call may overwrite these bytes.
            return lone->stored + format.user_data;
        }
    }
    // Whatever kept the direct read from serving is dropped with `why`; this second read decides
    // the outcome, and a null from it is passed on unrecorded.
    const uint8_t* data = lone->through->sector_data(lone->through->context, lsn);
    if (data != nullptr) {
        lone->read.push_back(lsn);
    }
    return data;
}

}  // namespace

CdService lone_sector_service(LoneSectors* lone)
{
    CdService cd = {};
    cd.context = lone;
    cd.sector_data = lone_sector_data;
    return cd;
}

bool stored_sector_sound(const LaidTrack& track, int32_t lsn, const uint8_t* stored)
{
    uint8_t data[SECTOR_SIZE];
    SectorTaken taken;
    std::string why;
    // The address expected in the sector is lsn moved by the track's shift. Data that had to be
    // mended counts as unsound even though it was recovered.
    return take_user_data(stored, *track.format, lsn + track.address_shift, data, &taken, &why) && taken.mended == 0 &&
           !taken.unsealed;
}
