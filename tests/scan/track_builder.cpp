// SPDX-License-Identifier: GPL-3.0-or-later
#include "track_builder.h"

#include <string.h>

#include <algorithm>

std::vector<uint8_t> make_track(size_t sectors, bool noise, uint32_t seed)
{
    std::vector<uint8_t> track(sectors * SECTOR, 0);
    if (noise) {
        uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
        for (uint8_t& b : track) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            b = static_cast<uint8_t>(state >> 24);
        }
    }
    return track;
}

void place_stream(std::vector<uint8_t>& track, size_t sector, const std::vector<uint8_t>& stream, bool zero_rest)
{
    size_t at = sector * SECTOR;
    memcpy(track.data() + at, stream.data(), stream.size());
    size_t end = at + stream.size();
    if (zero_rest && end % SECTOR != 0) {
        memset(track.data() + end, 0, SECTOR - end % SECTOR);
    }
}

std::vector<std::pair<int, int>> frame_sizes(size_t n, const std::vector<int>& videos, int audio)
{
    std::vector<std::pair<int, int>> sizes;
    for (size_t i = 0; i < n; ++i) {
        sizes.push_back({videos[i % videos.size()], audio});
    }
    return sizes;
}

size_t sectors_of(size_t bytes)
{
    return (bytes + SECTOR - 1) / SECTOR;
}

std::vector<Candidate> scan_tracks(const std::vector<std::vector<uint8_t>>& tracks, uint32_t min_frames,
                                   int32_t first_lsn, const std::vector<int32_t>& unreadable)
{
    Scanner scanner;
    scanner_init(&scanner, min_frames);
    int32_t lsn = first_lsn;
    for (const std::vector<uint8_t>& track : tracks) {
        int32_t sectors = static_cast<int32_t>(track.size() / SECTOR);
        scanner_begin_track(&scanner, lsn, lsn + sectors);
        for (int32_t i = 0; i < sectors; ++i) {
            if (std::find(unreadable.begin(), unreadable.end(), lsn + i) != unreadable.end()) {
                scanner_skip_unreadable(&scanner);
            } else {
                scanner_feed(&scanner, track.data() + static_cast<size_t>(i) * SECTOR);
            }
        }
        scanner_end_track(&scanner);
        lsn += sectors;
    }
    return scanner.found;
}

std::vector<Found> found_of(const std::vector<Candidate>& candidates)
{
    std::vector<Found> found;
    for (const Candidate& c : candidates) {
        found.push_back(Found{c.block, c.frames});
    }
    return found;
}
