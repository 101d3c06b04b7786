// SPDX-License-Identifier: GPL-3.0-or-later
#include "source_check.h"

#include <stdint.h>

#include "base/cd_service.h"
#include "disc/disc_layout.h"
#include "disc/disc_source.h"
#include "disc/track_list.h"

namespace {

// Sectors read from the start of each data track: enough to cross a CHD
// hunk and a read-ahead window's first refill.
enum { SECTORS_FROM_START = 12 };

std::string read_sector(DiscSource* source, int32_t lsn, bool must_fail)
{
    uint8_t out[SECTOR_SIZE];
    std::string why;
    const bool read = source->read(lsn, out, &why);
    if (read && must_fail) {
        return "sector " + std::to_string(lsn) + " outside the disc was read";
    }
    if (!read && why.empty()) {
        return "sector " + std::to_string(lsn) + " failed without a reason";
    }
    why.clear();
    uint8_t scratch[SECTOR_SIZE];
    if ((source->read_in_place(lsn, scratch, &why) != nullptr) != read) {
        return "sector " + std::to_string(lsn) + " read and read_in_place disagree";
    }
    return "";
}

}  // namespace

std::string check_opened_source(const std::unique_ptr<DiscSource>& opened)
{
    if (opened == nullptr) {
        return "";
    }
    DiscSource* source = opened.get();
    const DiscLayout* layout = source->layout();
    if (layout == nullptr || layout->tracks.empty()) {
        return "an image opened without a track";
    }
    DiscInfo info;
    std::string why;
    if (!source->toc(&info, &why)) {
        return "an image has no table of contents: " + why;
    }
    track_table(*layout);
    std::string wrong = read_sector(source, -1, true);
    if (wrong.empty()) {
        wrong = read_sector(source, layout->leadout, true);
    }
    for (const TrackRange& track : source->data_tracks()) {
        if (!wrong.empty()) {
            break;
        }
        if (track.first < 0 || track.end > layout->leadout || track.first >= track.end) {
            return "a data track lies outside the disc";
        }
        for (int32_t lsn = track.first; lsn < track.end && lsn - track.first < SECTORS_FROM_START && wrong.empty();
             lsn++) {
            wrong = read_sector(source, lsn, false);
        }
        if (wrong.empty()) {
            wrong = read_sector(source, track.end - 1, false);
        }
    }
    return wrong;
}
