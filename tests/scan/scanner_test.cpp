// SPDX-License-Identifier: GPL-3.0-or-later
// The scanner over tracks built in memory: where chains begin and break,
// and which of them are movies.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "track_builder.h"

namespace {

constexpr int32_t FIRST = 1000;  // sector number of a track's first sector

// Records of 2,030 bytes: none but the first begins at a sector's first
// byte for the first thousand frames.
std::vector<uint8_t> movie(size_t frames, int audio = 526, uint32_t seed = 1)
{
    return make_stream(make_frames(frame_sizes(frames, {1500}, audio), seed));
}

// Nine records that end exactly at the end of their ninth sector.
std::vector<std::pair<int, int>> nine_sectors_exactly(int audio)
{
    std::vector<std::pair<int, int>> sizes = frame_sizes(8, {2030 - 4 - audio}, audio);
    sizes.push_back({9 * 2048 - 8 * 2030 - 4 - audio, audio});
    return sizes;
}

struct ScanCase {
    const char* name;
    std::function<std::vector<std::vector<uint8_t>>()> tracks;
    uint32_t min_frames;
    std::vector<Found> found;
};

std::vector<std::vector<uint8_t>> one(std::vector<uint8_t> track)
{
    return {track};
}

const ScanCase CASES[] = {
    {"ends_inside_a_sector_rest_zero",
     [] {
         auto t = make_track(40, true);
         place_stream(t, 3, movie(12));
         return one(t);
     },
     8,
     {{FIRST + 3, 12}}},
    {"ends_at_a_sector_end_noise_after",
     [] {
         auto t = make_track(40, true);
         place_stream(t, 3, make_stream(make_frames(nine_sectors_exactly(526), 2)));
         return one(t);
     },
     8,
     {{FIRST + 3, 9}}},
    {"ends_at_the_end_of_the_track",
     [] {
         auto t = make_track(20, true);
         place_stream(t, 11, make_stream(make_frames(nine_sectors_exactly(526), 3)));
         return one(t);
     },
     8,
     {{FIRST + 11, 9}}},
    {"last_records_run_past_the_track_end",
     [] {
         auto t = make_track(20, true);
         auto s = movie(12);
         s.resize(10 * SECTOR);  // what fits of it: 10 whole records of 2,030 bytes
         place_stream(t, 10, s);
         return one(t);
     },
     8,
     {{FIRST + 10, 10}}},
    {"audio_leaving_the_band_ends_the_chain",
     [] {
         auto t = make_track(40, true);
         auto sizes = frame_sizes(20, {1500}, 526);
         sizes[12].second = 526 + 4 + 526 / 1024 + 1;
         place_stream(t, 2, make_stream(make_frames(sizes, 4)));
         return one(t);
     },
     8,
     {{FIRST + 2, 12}}},
    {"audio_at_the_edge_of_the_band_keeps_it",
     [] {
         auto t = make_track(40, true);
         auto sizes = frame_sizes(20, {1500}, 526);
         sizes[5].second = 526 + 4 + 526 / 1024;
         sizes[9].second = 526 - 4 - 526 / 1024;
         place_stream(t, 2, make_stream(make_frames(sizes, 4)));
         return one(t);
     },
     8,
     {{FIRST + 2, 20}}},
    {"headers_split_across_sectors_at_every_byte",
     [] {
         auto t = make_track(40, true);
         // Headers at sector offsets 2045, 2046 (+2048) and 2047 (+4096).
         std::vector<std::pair<int, int>> sizes = {{2045 - 4 - 526, 526}, {2049 - 4 - 526, 526}, {2049 - 4 - 526, 526}};
         for (int i = 0; i < 9; ++i) {
             sizes.push_back({1500 + 37 * i, 526});
         }
         place_stream(t, 5, make_stream(make_frames(sizes, 5)));
         return one(t);
     },
     8,
     {{FIRST + 5, 12}}},
    {"seven_frames_are_too_few",
     [] {
         auto t = make_track(20, true);
         place_stream(t, 2, movie(7));
         return one(t);
     },
     8,
     {}},
    {"seven_frames_with_min_frames_seven",
     [] {
         auto t = make_track(20, true);
         place_stream(t, 2, movie(7));
         return one(t);
     },
     7,
     {{FIRST + 2, 7}}},
    {"zero_track", [] { return one(make_track(50, false)); }, 1, {}},
    {"noise_track", [] { return one(make_track(400, true, 99)); }, 8, {}},
    {"first_frame_without_video",
     [] {
         auto t = make_track(30, true);
         auto sizes = frame_sizes(12, {1500}, 526);
         sizes[0].first = 0;
         place_stream(t, 2, make_stream(make_frames(sizes, 6)));
         return one(t);
     },
     8,
     {}},
    {"first_segment_longer_than_the_chunk",
     [] {
         auto t = make_track(30, true);
         auto s = movie(12);
         s[6] = 1500 >> 8;  // the length field at chunk bytes 2 and 3
         s[7] = 1500 & 0xFF;
         place_stream(t, 2, s);
         return one(t);
     },
     8,
     {}},
    {"movie_without_sound",
     [] {
         auto t = make_track(40, false);
         place_stream(t, 4, movie(15, 0));
         return one(t);
     },
     8,
     {{FIRST + 4, 15}}},
    {"video_of_32767_bytes_fits",
     [] {
         auto t = make_track(200, true);
         place_stream(t, 1, make_stream(make_frames(frame_sizes(9, {32767}, 526), 7)));
         return one(t);
     },
     8,
     {{FIRST + 1, 9}}},
    {"video_of_32768_bytes_breaks",
     [] {
         auto t = make_track(200, true);
         auto sizes = frame_sizes(12, {32767}, 526);
         sizes[9].first = 32768;
         place_stream(t, 1, make_stream(make_frames(sizes, 7)));
         return one(t);
     },
     8,
     {{FIRST + 1, 9}}},
    {"broken_start_before_a_movie_gives_way_to_it",
     [] {
         // A first frame of 6,000 video bytes at sector 0, whose next
         // header would fall inside the movie placed from sector 2 on.
         auto t = make_track(40, true);
         place_stream(t, 0, make_stream(make_frames({{6000, 526}}, 8)), false);
         place_stream(t, 2, movie(12, 526, 9));
         return one(t);
     },
     8,
     {{FIRST + 2, 12}}},
    {"next_movie_in_the_sector_after_the_last_byte",
     [] {
         auto t = make_track(60, true);
         auto first = movie(10);
         place_stream(t, 2, first);
         place_stream(t, 2 + sectors_of(first.size()), movie(11, 526, 2));
         return one(t);
     },
     8,
     {{FIRST + 2, 10}, {FIRST + 2 + 10, 11}}},
    {"back_to_back_with_other_audio_are_two",
     [] {
         auto t = make_track(60, true);
         place_stream(t, 2, make_stream(make_frames(nine_sectors_exactly(526), 2)));
         place_stream(t, 11, movie(10, 1052, 3));
         return one(t);
     },
     8,
     {{FIRST + 2, 9}, {FIRST + 11, 10}}},
    {"a_stream_ends_with_its_track",
     [] {
         auto a = make_track(12, true);
         place_stream(a, 3, make_stream(make_frames(nine_sectors_exactly(526), 2)));
         auto b = make_track(20, true);
         place_stream(b, 0, movie(10, 526, 3));
         return std::vector<std::vector<uint8_t>>{a, b};
     },
     8,
     {{FIRST + 3, 9}, {FIRST + 12, 10}}},
};

void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << c.name;
}

class Scan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scan, FindsExactlyTheStreams)
{
    const ScanCase& c = GetParam();
    EXPECT_EQ(found_of(scan_tracks(c.tracks(), c.min_frames, FIRST)), c.found);
}

INSTANTIATE_TEST_SUITE_P(Tracks, Scan, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// Every picture of a chain begins as a RAINBOW strip: the marker, a strip
// type and a first body within the chunk. Frame 12 of 20 breaks that in
// turn, and the chain ends before it.
TEST(Scanner, EveryPictureBeginsAsAStrip)
{
    struct Spoil {
        const char* what;
        size_t at;
        uint8_t value;
    };
    const Spoil spoils[] = {
        {"no marker", 0, 0x12},
        {"no strip type", 1, 0xF4},
        {"no strip type", 1, 0x00},
        {"body past the chunk", 2, 0x06},  // 1,536 + bytes of a 1,500-byte chunk
    };
    for (const Spoil& spoil : spoils) {
        SCOPED_TRACE(spoil.what);
        std::vector<Frame> frames = make_frames(frame_sizes(20, {1500}, 526), 5);
        frames[12].video[spoil.at] = spoil.value;
        auto t = make_track(40, true);
        place_stream(t, 2, make_stream(frames));
        EXPECT_EQ(found_of(scan_tracks({t}, 8, FIRST)), (std::vector<Found>{{FIRST + 2, 12}}));
    }
    // Each strip type begins a picture; an empty video chunk is no picture
    // and keeps the chain.
    for (uint8_t type : {0xFF, 0xF8, 0xF0, 0xF1, 0xF2, 0xF3}) {
        std::vector<Frame> frames = make_frames(frame_sizes(20, {1500}, 526), 5);
        for (Frame& f : frames) {
            f.video[1] = type;
        }
        frames[7].video.clear();
        auto t = make_track(40, true);
        place_stream(t, 2, make_stream(frames));
        EXPECT_EQ(found_of(scan_tracks({t}, 8, FIRST)), (std::vector<Found>{{FIRST + 2, 20}})) << int(type);
    }
}

// The end marker of the first segment may follow its body after at most
// 256 other bytes.
TEST(Scanner, FirstSegmentMarkerWithinReach)
{
    for (int filler : {0, 255, 256, 257, 1500}) {
        SCOPED_TRACE(filler);
        std::vector<Frame> frames = make_frames(frame_sizes(10, {2000}, 526), 11);
        std::vector<uint8_t>& chunk = frames[0].video;
        chunk[2] = 0;
        chunk[3] = 16;  // a body of 16 bytes from chunk byte 4
        for (int i = 20; i < 2000; ++i) {
            chunk[static_cast<size_t>(i)] = i < 20 + filler ? 0x00 : 0xFF;
        }
        auto t = make_track(30, true);
        place_stream(t, 1, make_stream(frames));
        std::vector<Found> expected;
        if (filler <= 256) {
            expected.push_back({FIRST + 1, 10});
        }
        EXPECT_EQ(found_of(scan_tracks({t}, 8, FIRST)), expected);
    }
}

// A sector that cannot be read: no chain begins in it, one whose next
// record's head lies in it ends there, one with only chunk bytes in it
// goes on.
TEST(Scanner, UnreadableSectors)
{
    struct Case {
        const char* what;
        std::vector<int32_t> unreadable;
        std::vector<Found> found;
        bool met, cut;
        int32_t sector;
    };
    // Records of 2,030 bytes from sector 2, frame k's header at byte
    // 2,030 k of the stream: sector 2 + 16 (bytes 32,768-34,815) holds
    // frame 17's at 34,510, sector 2 + 1 (2,048-4,095) frame 2's at 4,060.
    const Case cases[] = {
        {"in the fill before", {FIRST + 1}, {{FIRST + 2, 40}}, false, false, 0},
        {"the movie's first sector", {FIRST + 2}, {}, false, false, 0},
        {"a header inside", {FIRST + 2 + 16}, {{FIRST + 2, 17}}, true, true, FIRST + 2 + 16},
        {"a header inside, too few frames before it", {FIRST + 2 + 1}, {}, false, false, 0},
        {"in the fill after", {FIRST + 50}, {{FIRST + 2, 40}}, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = make_track(60, true);
        place_stream(t, 2, movie(40));
        std::vector<Candidate> found = scan_tracks({t}, 8, FIRST, c.unreadable);
        EXPECT_EQ(found_of(found), c.found);
        if (!found.empty()) {
            EXPECT_EQ(found[0].met_unreadable, c.met);
            EXPECT_EQ(found[0].cut_by_unreadable, c.cut);
            if (c.met) {
                EXPECT_EQ(found[0].unreadable_sector, c.sector);
            }
        }
    }
    // Records of 6,000 bytes: sector 2 + 4 (8,192-10,239) holds only chunk
    // bytes, so the chain goes on past it.
    auto t = make_track(200, true);
    place_stream(t, 2, make_stream(make_frames(frame_sizes(20, {5996 - 1052}, 1052), 3)));
    std::vector<Candidate> found = scan_tracks({t}, 8, FIRST, {FIRST + 2 + 4});
    ASSERT_EQ(found_of(found), (std::vector<Found>{{FIRST + 2, 20}}));
    EXPECT_TRUE(found[0].met_unreadable);
    EXPECT_FALSE(found[0].cut_by_unreadable);
    EXPECT_EQ(found[0].unreadable_sector, FIRST + 2 + 4);
    EXPECT_TRUE(found[0].stereo_fit);

    // The first picture's segment check needs bytes of sector 2 + 1: its
    // marker lies 400 bytes after a body of 1,900, too far, but unread it
    // refutes nothing, and the chain is taken.
    std::vector<Frame> frames = make_frames(frame_sizes(20, {5000}, 526), 9);
    std::vector<uint8_t>& chunk = frames[0].video;
    chunk[2] = 1900 >> 8;
    chunk[3] = 1900 & 0xFF;
    std::fill(chunk.begin() + 4 + 1900, chunk.begin() + 4 + 1900 + 400, 0x00);
    chunk[4 + 1900 + 400] = 0xFF;
    auto far = make_track(200, true);
    place_stream(far, 2, make_stream(frames));
    EXPECT_EQ(found_of(scan_tracks({far}, 8, FIRST)), (std::vector<Found>{}));
    EXPECT_EQ(found_of(scan_tracks({far}, 8, FIRST, {FIRST + 2 + 1})), (std::vector<Found>{{FIRST + 2, 20}}));
}

TEST(Scanner, SizesAndStereoFit)
{
    auto t = make_track(200, true);
    auto sizes = frame_sizes(10, {1200, 7000, 3000}, 1052);
    sizes[4].second = 1056;
    const std::vector<uint8_t> first = make_stream(make_frames(sizes, 12));
    place_stream(t, 1, first);
    place_stream(t, 60, movie(10, 526, 13));
    place_stream(t, 80, make_stream(make_frames(frame_sizes(10, {1500}, 21848), 14)));
    std::vector<Candidate> found = scan_tracks({t}, 8, FIRST);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].video_min, 1200u);
    EXPECT_EQ(found[0].video_max, 7000u);
    EXPECT_EQ(found[0].audio_min, 1052u);
    EXPECT_EQ(found[0].audio_max, 1056u);
    EXPECT_EQ(found[0].first_audio, 1052u);
    EXPECT_EQ(found[0].bytes, first.size()) << "every record, header and chunks";
    EXPECT_EQ(found[2].bytes, 10u * (4 + 1500 + 21848));
    EXPECT_TRUE(found[0].stereo_fit);
    EXPECT_FALSE(found[1].stereo_fit) << "526 is no whole number of 4-byte groups";
    EXPECT_FALSE(found[2].stereo_fit) << "21,848 is past the stereo limit";
    EXPECT_EQ(found[2].frames, 10u);
}

// Two movies that read as one: the second begins at the first byte of the
// sector after the first one's last, with the same audio size.
TEST(Scanner, BackToBackWithTheSameAudioIsOneCandidateWithItsSplit)
{
    auto t = make_track(80, true);
    place_stream(t, 2, make_stream(make_frames(nine_sectors_exactly(526), 2)));
    place_stream(t, 11, movie(10, 526, 3));
    std::vector<Candidate> found = scan_tracks({t}, 8, FIRST);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].block, FIRST + 2);
    EXPECT_EQ(found[0].frames, 19u);
    EXPECT_EQ(found[0].bytes, 9 * SECTOR + movie(10, 526, 3).size());
    ASSERT_EQ(found[0].splits.size(), 1u);
    EXPECT_EQ(found[0].splits[0].frame, 9u);
    EXPECT_EQ(found[0].splits[0].block, FIRST + 11);
    EXPECT_FALSE(found[0].more_splits);

    // Too short a first part is no movie of its own: no split is named.
    std::vector<Candidate> short_first = scan_tracks({t}, 10, FIRST);
    ASSERT_EQ(short_first.size(), 1u);
    EXPECT_EQ(short_first[0].frames, 19u);
    EXPECT_TRUE(short_first[0].splits.empty());
}

// Records of exactly one sector: every frame could begin a movie. The
// first chain wins them all; splits keep the least frame count apart.
TEST(Scanner, SectorSizedRecordsAreOneStream)
{
    auto t = make_track(40, true);
    place_stream(t, 3, make_stream(make_frames(frame_sizes(20, {2048 - 4 - 526}, 526), 15)));
    std::vector<Candidate> found = scan_tracks({t}, 8, FIRST);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].block, FIRST + 3);
    EXPECT_EQ(found[0].frames, 20u);
    ASSERT_EQ(found[0].splits.size(), 1u);
    EXPECT_EQ(found[0].splits[0].frame, 8u);
    EXPECT_EQ(found[0].splits[0].block, FIRST + 3 + 8);
}

}  // namespace
