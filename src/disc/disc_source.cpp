// SPDX-License-Identifier: GPL-3.0-or-later
// What every image answers from its layout.
#include "disc/disc_source.h"

#include <string.h>

#include "disc/disc_layout.h"

bool DiscSource::toc(DiscInfo* info, std::string*)
{
    const DiscLayout& disc = *layout();
    info->first_track = static_cast<int16_t>(disc.tracks.front().number);
    info->last_track = static_cast<int16_t>(disc.tracks.back().number);
    info->leadout_sector = disc.leadout;
    return true;
}

std::vector<TrackRange> DiscSource::data_tracks() const
{
    std::vector<TrackRange> ranges;
    const DiscLayout* disc = layout();
    for (size_t t = 0; disc != nullptr && t < disc->tracks.size(); t++) {
        if (!sector_is_data(*disc->tracks[t].format)) {
            continue;
        }
        int32_t end = -1;
        for (const LaidExtent& e : disc->extents) {
            if (e.track == static_cast<int>(t) && e.file >= 0) {
                end = e.first + e.count;
            }
        }
        if (end > disc->tracks[t].index1) {
            ranges.push_back({disc->tracks[t].index1, end});
        }
    }
    return ranges;
}

bool DiscSource::read_stored(int32_t, int32_t, uint8_t*, std::string* why)
{
    *why = why_not_stored();
    if (why->empty()) {
        *why = "its sectors cannot be read as the disc stores them";
    }
    return false;
}

void DiscSource::count_unsealed(int32_t lsn)
{
    if (lsn < 0) {
        return;
    }
    const size_t at = static_cast<size_t>(lsn);
    if (unsealed_seen.size() <= at) {
        unsealed_seen.resize(at + 1);
    }
    if (!unsealed_seen[at]) {
        unsealed_seen[at] = true;
        unsealed_count++;
    }
}

namespace {

// The address in the header of the stored raw sector lsn; -1 when it is not
// stored, has no sync pattern or no BCD address.
int32_t stored_header_address(DiscSource* source, int32_t lsn)
{
    uint8_t sector[RAW_SECTOR_SIZE];
    std::string why;
    if (!source->read_stored(lsn, 1, sector, &why) || memcmp(sector, SECTOR_SYNC, SECTOR_SYNC_SIZE) != 0) {
        return -1;
    }
    return sector_header_address(sector);
}

}  // namespace

void learn_address_shifts(DiscSource* source, DiscLayout* layout)
{
    for (LaidTrack& track : layout->tracks) {
        const int32_t lsn = track.format->mode != 0 ? first_stored_sector(*layout, track) : -1;
        if (lsn < 0) {
            continue;
        }
        const int32_t next = lsn + 1 < track.end ? stored_header_address(source, lsn + 1) : -1;
        learn_address_shift(&track, lsn, stored_header_address(source, lsn), next);
    }
}
