// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the scan's stream finder over any sector bytes. The input:
//   byte 0   the least frame count, 1 + byte % 16 (7 gives the default 8)
//   byte 1   the sector number of the first track's first sector
//   byte 2   sectors of the first track when a second follows, 0 for one
//            track
//   then     the tracks' sectors back to back, 2048 bytes each, the last
//            one padded with zeros
// Whatever the bytes, the streams found must lie in their tracks, in disc
// order, each of at least the least frame count, its split places inside
// it and in order.
#include <string.h>

#include <vector>

#include "base/cd_service.h"
#include "find/scanner.h"
#include "fuzz_check.h"

namespace {

struct TrackSpan {
    int32_t first, end;
};

std::string check_found(const Scanner& scanner, const std::vector<TrackSpan>& tracks)
{
    int32_t previous = INT32_MIN;
    for (const Candidate& c : scanner.found) {
        const std::string name = "the stream at sector " + std::to_string(c.block);
        bool inside = false;
        int32_t end = 0;
        for (const TrackSpan& t : tracks) {
            if (c.block >= t.first && c.block < t.end) {
                inside = true;
                end = t.end;
            }
        }
        if (!inside) {
            return name + " lies in no track";
        }
        if (c.block <= previous) {
            return name + " is found after one that does not lie before it";
        }
        previous = c.block;
        if (c.frames < scanner.min_frames) {
            return name + " has fewer frames than the least count";
        }
        uint32_t split_before = 0;
        for (const SplitPlace& s : c.splits) {
            if (s.frame < split_before + scanner.min_frames || c.frames - s.frame < scanner.min_frames ||
                s.block <= c.block || s.block >= end) {
                return name + " has a split place at frame " + std::to_string(s.frame) + " that breaks its rules";
            }
            split_before = s.frame;
        }
    }
    return "";
}

}  // namespace

std::string fuzz_check(const uint8_t* data, size_t size)
{
    if (size <= 3) {
        return "";
    }
    const uint32_t min_frames = 1 + data[0] % 16;
    const size_t sectors = (size - 3 + SECTOR_SIZE - 1) / SECTOR_SIZE;
    std::vector<uint8_t> bytes(sectors * SECTOR_SIZE, 0);
    memcpy(bytes.data(), data + 3, size - 3);
    std::vector<TrackSpan> tracks;
    const int32_t first = data[1];
    const size_t split = data[2] != 0 && data[2] < sectors ? data[2] : sectors;
    tracks.push_back({first, first + static_cast<int32_t>(split)});
    if (split < sectors) {
        // The second track after a gap, as after an audio track between.
        const int32_t second = tracks[0].end + 150;
        tracks.push_back({second, second + static_cast<int32_t>(sectors - split)});
    }
    Scanner scanner;
    scanner_init(&scanner, min_frames);
    const uint8_t* sector = bytes.data();
    for (const TrackSpan& t : tracks) {
        scanner_begin_track(&scanner, t.first, t.end);
        for (int32_t n = t.first; n < t.end; n++, sector += SECTOR_SIZE) {
            scanner_feed(&scanner, sector);
        }
        scanner_end_track(&scanner);
    }
    return check_found(scanner, tracks);
}
