// SPDX-License-Identifier: GPL-3.0-or-later
// The stream at one block, found by following its chain only where it
// takes bytes: the same movie as the scan of every sector finds there, from
// far fewer sectors.
#include <gtest/gtest.h>

#include <string.h>

#include <set>

#include "base/cd_service.h"
#include "find/find_streams.h"
#include "track_builder.h"

namespace {

constexpr int32_t FIRST = 1000;  // sector number of the track's first sector

// One track in memory; every sector handed out is counted.
struct MemoryDisc {
    std::vector<uint8_t> track;
    std::set<int32_t> asked;
    uint8_t sector[SECTOR];
};

const uint8_t* memory_sector(void* context, int32_t lsn)
{
    MemoryDisc* disc = static_cast<MemoryDisc*>(context);
    disc->asked.insert(lsn);
    memcpy(disc->sector, disc->track.data() + static_cast<size_t>(lsn - FIRST) * SECTOR, SECTOR);
    return disc->sector;
}

void expect_same(const Candidate& a, const Candidate& b)
{
    EXPECT_EQ(a.block, b.block);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.audio_total, b.audio_total);
    EXPECT_EQ(a.first_audio, b.first_audio);
    EXPECT_EQ(a.video_min, b.video_min);
    EXPECT_EQ(a.video_max, b.video_max);
    EXPECT_EQ(a.audio_min, b.audio_min);
    EXPECT_EQ(a.audio_max, b.audio_max);
    EXPECT_EQ(a.stereo_fit, b.stereo_fit);
    EXPECT_EQ(a.channels, b.channels);
    ASSERT_EQ(a.splits.size(), b.splits.size());
    for (size_t i = 0; i < a.splits.size(); i++) {
        EXPECT_EQ(a.splits[i].frame, b.splits[i].frame);
        EXPECT_EQ(a.splits[i].block, b.splits[i].block);
        EXPECT_EQ(a.splits[i].audio_before, b.splits[i].audio_before);
    }
}

TEST(StreamAt, TheScansMovieFromTheSectorsItsChainTakes)
{
    // Large pictures, mono and stereo sound (the stereo sound's first 16 KB
    // are kept for its test), and two movies back to back, the second
    // beginning at a sector's first byte.
    const std::vector<int> large = {9000, 14000, 6000, 11000};
    std::vector<std::pair<int, int>> nine = frame_sizes(8, {2030 - 4 - 526}, 526);
    nine.push_back({9 * 2048 - 8 * 2030 - 4 - 526, 526});
    const struct {
        const char* name;
        std::vector<std::vector<std::pair<int, int>>> movies;
    } cases[] = {
        {"mono", {frame_sizes(40, large, 526)}},
        {"stereo", {frame_sizes(40, large, 2104)}},
        {"back to back", {nine, frame_sizes(30, large, 526)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDisc disc;
        disc.track = make_track(600, true);
        size_t at = 20;
        for (size_t i = 0; i < c.movies.size(); i++) {
            const std::vector<uint8_t> stream = make_stream(make_frames(c.movies[i], static_cast<uint32_t>(i + 1)));
            place_stream(disc.track, at, stream);
            at += sectors_of(stream.size());
        }
        const std::vector<Candidate> scanned = scan_tracks({disc.track}, 8, FIRST);
        ASSERT_EQ(scanned.size(), 1u);
        EXPECT_EQ(scanned.front().splits.size(), c.movies.size() - 1);
        const CdService cd = {&disc, nullptr, nullptr, nullptr, nullptr, nullptr, memory_sector};
        const std::vector<TrackRange> tracks = {{FIRST, FIRST + 600}};
        Candidate found;
        int32_t failed = -1;
        ASSERT_EQ(find_stream_at(&cd, tracks, FIRST + 20, 8, &found, &failed), StreamAt::movie);
        expect_same(found, scanned.front());
        // About a sector a frame, of the many each frame covers.
        const size_t covered = sectors_of(scanned.front().bytes);
        EXPECT_LT(disc.asked.size(), covered / 2) << disc.asked.size() << " of " << covered;
    }
}

}  // namespace
