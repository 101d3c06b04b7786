// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/disc_layout.h"

#include "disc/checked_math.h"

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

void swap_sample_bytes(uint8_t* bytes, size_t n)
{
    for (size_t i = 0; i + 1 < n; i += 2) {
        const uint8_t high = bytes[i];
        bytes[i] = bytes[i + 1];
        bytes[i + 1] = high;
    }
}

int32_t first_stored_sector(const DiscLayout& layout, const LaidTrack& track)
{
    for (const LaidExtent& e : layout.extents) {
        const int32_t from = std::max(e.first, track.index1);
        if (e.file >= 0 && &layout.tracks[static_cast<size_t>(e.track)] == &track && from < e.first + e.count) {
            return from;
        }
    }
    return -1;
}

void learn_address_shift(LaidTrack* track, int32_t lsn, int32_t here, int32_t next)
{
    if (track->format->mode != 0 && here >= 0 && (next < 0 || next == here + 1)) {
        track->address_shift = here - lsn;
    }
}
