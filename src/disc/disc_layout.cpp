// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/disc_layout.h"

#include "disc/checked_math.h"
#include "disc/disc_source.h"

#include <algorithm>

const LaidExtent* find_extent(const DiscLayout& layout, int32_t lsn)
{
    auto after = std::upper_bound(layout.extents.begin(), layout.extents.end(), lsn,
                                  [](int32_t n, const LaidExtent& e) { return n < e.first; });
    if (after == layout.extents.begin()) {
        return nullptr;
    }
    const LaidExtent* extent = &*(after - 1);
    return lsn - extent->first < extent->count ? extent : nullptr;
}

std::string why_off_disc(int32_t lsn, int32_t leadout)
{
    if (lsn < 0) {
        return "there are no sectors before sector 0";
    }
    if (lsn >= leadout) {
        return "it lies past the lead-out (sector " + std::to_string(leadout) + ")";
    }
    return "";
}

std::string why_not_data(const DiscLayout& layout, int32_t lsn)
{
    const std::string off = why_off_disc(lsn, layout.leadout);
    if (!off.empty()) {
        return off;
    }
    const LaidExtent* extent = find_extent(layout, lsn);
    if (extent == nullptr) {
        return "no track holds it";
    }
    const LaidTrack& track = layout.tracks[extent->track];
    if (extent->file < 0) {
        return "it lies in a gap of track " + std::to_string(track.number) + " that no file holds";
    }
    if (!sector_is_data(*track.format)) {
        return "it lies in track " + std::to_string(track.number) + ", which is " + track.format->name;
    }
    return "";
}

bool add_extent(DiscLayout* layout, int64_t* lsn, int64_t count, int track, int file, int64_t byte_offset,
                std::string* why)
{
    if (count < 0) {
        *why = "a track is said to hold fewer than no sectors";
        return false;
    }
    int64_t end;
    if (!checked_add(*lsn, count, &end) || end > INT32_MAX) {
        *why = "the disc has more sectors than a sector number can count";
        return false;
    }
    if (count > 0) {
        LaidExtent extent;
        extent.first = static_cast<int32_t>(*lsn);
        extent.count = static_cast<int32_t>(count);
        extent.track = track;
        extent.file = file;
        extent.byte_offset = byte_offset;
        layout->extents.push_back(extent);
        *lsn += count;
    }
    return true;
}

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
