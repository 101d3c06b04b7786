// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures against sound: the frame rate at which they last as long as
// each other, and whether a rate makes them differ by more than a frame;
// then the notes a run gives for it and for frames without video, which
// leave the run's lines and its MIX file as they are.
#include <gtest/gtest.h>

#include "core/movie/pace.h"
#include "fake_platform.h"
#include "movie_model.h"

namespace {

TEST(Pace, KnownMovies)
{
    struct {
        uint32_t frames, bytes;
        uint8_t mode;
        uint32_t matching;
        uint32_t fps;
        bool disagrees;
    } cases[] = {
        // The sample disc: 526 bytes a frame, estimated 30; mono wants 15.
        {300, 300 * 526, 3, 15, 30, true},
        {300, 300 * 526, 3, 15, 15, false},
        {300, 300 * 526, 11, 30, 30, false},
        {300, 300 * 1052, 11, 15, 15, false},
        // At the chip's 15,734 Hz the listed rate's 7.5 is 7.48 and rounds to
        // 7; 8 is within a frame for a short movie only.
        {8, 8 * 1052, 3, 7, 8, false},
        {300, 300 * 1052, 3, 7, 8, true},
        // The other rates.
        {90, 90 * 263, 1, 7, 8, true},
        {90, 90 * 263, 9, 15, 15, false},
        {90, 90 * 526, 4, 30, 30, false},
        {90, 90 * 526, 12, 60, 30, true},
        // No sound to measure: code 0, an unlisted code, no audio bytes.
        {300, 300 * 526, 0, 0, 30, false},
        {300, 300 * 526, 7, 0, 30, false},
        {300, 300 * 526, 8, 0, 30, false},
        {300, 0, 3, 0, 30, false},
        // A rate of 0 gives the pictures no length.
        {300, 300 * 526, 3, 15, 0, true},
        // The bounds: the most frames, the largest chunks.
        {32766, 32766u * 65535u, 3, 0, 1, true},
        {32766, 32766u * 65535u, 11, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(c.bytes) + " bytes, code " +
                     std::to_string(c.mode) + ", FPS " + std::to_string(c.fps));
        EXPECT_EQ(pace_matching_fps(c.frames, c.bytes, c.mode), c.matching);
        EXPECT_EQ(pace_disagrees(c.frames, c.bytes, c.mode, c.fps), c.disagrees);
    }
}

TEST(Pace, AgreesWithTheLengthsAcrossSizesAndRates)
{
    for (int mode : {1, 2, 3, 4, 9, 10, 11, 12}) {
        for (uint32_t frames : {1u, 2u, 3u, 30u, 299u, 1000u, 32766u}) {
            for (uint32_t a : {1u, 3u, 262u, 263u, 264u, 525u, 526u, 527u, 1051u, 1052u, 2104u, 32767u, 65535u}) {
                for (uint32_t extra : {0u, 1u, 2u, a / 2, a - 1}) {
                    const uint32_t bytes = frames * a - (extra < frames * a ? extra : 0);
                    SCOPED_TRACE(std::to_string(frames) + " frames, " + std::to_string(bytes) + " bytes, code " +
                                 std::to_string(mode));
                    ASSERT_EQ(pace_matching_fps(frames, bytes, static_cast<uint8_t>(mode)),
                              model_matching_fps(frames, bytes, mode));
                    for (uint32_t fps = 0; fps <= 255; ++fps) {
                        ASSERT_EQ(pace_disagrees(frames, bytes, static_cast<uint8_t>(mode), fps),
                                  model_pace_disagrees(frames, bytes, mode, fps))
                            << "FPS " << fps;
                    }
                }
            }
        }
    }
}

// The movie, then zero bytes to the end of the next sector: a frame count
// past its end reads frame records of 0 bytes.
std::vector<uint8_t> disc_of(const std::vector<Frame>& frames)
{
    std::vector<uint8_t> stream = make_stream(frames);
    stream.resize(stream.size() + 2048, 0);
    return stream;
}

TEST(RunNotes, SayWhatLooksWrongAndChangeNothingElse)
{
    std::vector<Frame> mono = make_frames({{3000, 526}, {2000, 526}, {1000, 526}, {2500, 526}}, 3);
    std::vector<Frame> uneven = make_frames({{3000, 526}, {2000, 527}, {1000, 526}, {2500, 527}}, 3);
    std::vector<Frame> silent = make_frames({{3000, 0}, {2000, 0}, {1000, 0}, {2500, 0}}, 3);
    std::vector<Frame> tail = make_frames({{3000, 526}, {2000, 526}, {0, 526}, {0, 0}}, 3);
    struct Case {
        const char* name;
        const std::vector<Frame>& movie;
        std::vector<std::string> args;
        uint8_t fps, mode;  // what the MIX header holds
        std::vector<std::string> notes;
    } cases[] = {
        {"mono, estimated", mono, {"A.MIX", "460", "4"}, 30, 3, {"pace frames=4 audio=2104 mode=3 fps=30 matching=15"}},
        {"mono, given the matching rate", mono, {"A.MIX", "460", "4", "15"}, 15, 3, {}},
        {"mono, one frame off is within a frame", mono, {"A.MIX", "460", "4", "16"}, 16, 3, {}},
        {"mono at code 4",
         mono,
         {"A.MIX", "460", "4", "15", "4"},
         15,
         4,
         {"pace frames=4 audio=2104 mode=4 fps=15 matching=30"}},
        {"stereo", mono, {"A.MIX", "460", "4", "30", "11"}, 30, 11, {}},
        {"stereo counts the bytes the MIX file holds",
         uneven,
         {"A.MIX", "460", "4", "60", "11"},
         60,
         11,
         {"pace frames=4 audio=2104 mode=11 fps=60 matching=30"}},
        {"no sound", silent, {"A.MIX", "460", "4", "30", "0"}, 30, 0, {}},
        {"FPS 0", mono, {"A.MIX", "460", "4", "0"}, 0, 3, {"pace frames=4 audio=2104 mode=3 fps=0 matching=15"}},
        {"the last frames without video",
         tail,
         {"A.MIX", "460", "4", "15"},
         15,
         3,
         {"no video first=3 count=2 frames=4"}},
        {"past the movie's end",
         silent,
         {"A.MIX", "460", "7", "30", "0"},
         30,
         0,
         {"no video first=5 count=3 frames=7"}},
        {"all frames in zeros", {}, {"A.MIX", "460", "5", "30"}, 30, 3, {"no video first=1 count=5 frames=5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_reset();
        fake.disc.leadout = 5000;
        std::vector<uint8_t> disc = disc_of(c.movie);
        fake_disc_lay(460, disc);
        ASSERT_EQ(fake_run(c.args), 0) << fake.out;
        EXPECT_EQ(fake.notes, c.notes);
        // The lines and the MIX file are the original's.
        EXPECT_EQ(fake.out.substr(fake.out.size() - 30), "MIX file making...\nCompleted.\n");
        std::vector<Frame> read = parse_stream(disc, static_cast<size_t>(std::stoi(c.args[2])));
        EXPECT_TRUE(fake.files["A.MIX"].bytes ==
                    expected_mix(read, "A.MIX", count_segments(read[0].video), c.fps, c.mode));
    }
}

}  // namespace
