// SPDX-License-Identifier: GPL-3.0-or-later
// What every image answers from its layout.
#include "disc/disc_source.h"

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
