// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a MIX file for reading: the one call every program makes, its
// reasons for refusing a file, and what it hands back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "mix/mix_file.h"
#include "temp_folder.h"
#include "test_mix_writer.h"

namespace {

TEST(MixFileOpen, RefusesWhatIsNoValidMixFileOnDisk)
{
    TempFolder folder;
    std::vector<std::uint8_t> damaged = write_test_mix(stereo_example());
    damaged[0] = 'N';
    write_file(folder / "DAMAGED.MIX", damaged);
    ASSERT_EQ(mkfifo((folder / "PIPE.MIX").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((folder / "FOLDER.MIX").c_str(), 0700), 0);
    const struct {
        const char* name;
        const char* reason;  // after "PATH: "
    } cases[] = {
        {"MISSING.MIX", "cannot open: No such file or directory"},
        {"FOLDER.MIX", "cannot read: Is a directory"},
        // Refused at once, never waited on for a writer.
        {"PIPE.MIX", "cannot read: a FIFO (a pipe), not a file"},
        {"DAMAGED.MIX", "not a valid MIX file: bad magic"},
    };
    for (const auto& c : cases) {
        const std::string path = folder / c.name;
        SCOPED_TRACE(path);
        MixFile file;
        std::string why;
        EXPECT_FALSE(mix_file_open(file, path, why));
        EXPECT_EQ(why.rfind(path + ": " + c.reason, 0), 0u) << why;
        EXPECT_EQ(file.pieces.fd, -1);
    }
}

TEST(MixFileOpen, HandsBackTheHeaderAndThePieces)
{
    TempFolder folder;
    const TestMovie movie = stereo_example();
    write_file(folder / "GOOD.MIX", write_test_mix(movie));
    MixFile file;
    std::string why;
    ASSERT_TRUE(mix_file_open(file, folder / "GOOD.MIX", why)) << why;
    EXPECT_EQ(file.report.rainbow_blocks, movie.rainbow_blocks);
    EXPECT_EQ(file.report.fps, movie.fps);
    EXPECT_EQ(file.report.sound_mode, 0x83);
    EXPECT_TRUE(mix_file_stereo(file));
    EXPECT_TRUE(S_ISREG(file.status.st_mode));
    MixFrame frame;
    std::vector<std::uint32_t> sizes;
    while (mix_pieces_next(file.pieces, frame)) {
        sizes.push_back(frame.video_size);
        sizes.push_back(frame.sound_size[0]);
        sizes.push_back(frame.sound_size[1]);
    }
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{5000, 1052, 1052, 4000, 0, 0}));
    mix_file_close(file);
    EXPECT_EQ(file.pieces.fd, -1);
}

// The check that leaves the pieces' bytes to the caller passes over them
// unread, but judges every file as the check of every byte does: the zero
// fill after the index and after the data, and the length, are still read.
TEST(MixFileOpen, PassingOverThePiecesJudgesAsReadingEveryByte)
{
    TempFolder folder;
    // Pieces of many times the reader's 64 KB buffer, so that most of
    // them are passed over.
    TestMovie movie = stereo_example();
    movie.frames.insert(movie.frames.begin(), 60, TestFrame{5000, 2104});
    const std::vector<std::uint8_t> good = write_test_mix(movie);
    ASSERT_EQ(good.size() % 2048, 0u);
    const struct {
        const char* name;
        long at;     // the byte made non-zero, from the end when negative; 0 for none
        long extra;  // bytes added at the end, or cut off when negative
        bool valid;
    } cases[] = {
        {"GOOD.MIX", 0, 0, true},           {"PIECE.MIX", 2048 + 10, 0, true},  // a picture's byte: no rule holds it
        {"INDEX_FILL.MIX", 2047, 0, false}, {"DATA_FILL.MIX", -1, 0, false},
        {"SHORT.MIX", 0, -100, false},      {"LONG.MIX", 0, 2048, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = good;
        if (c.at != 0) {
            bytes[static_cast<size_t>(c.at > 0 ? c.at : static_cast<long>(bytes.size()) + c.at)] ^= 0x5A;
        }
        bytes.resize(static_cast<size_t>(static_cast<long>(bytes.size()) + c.extra));
        const std::string path = folder / c.name;
        write_file(path, bytes);
        std::string whys[2];
        const mix::MixCheck checks[2] = {mix::MixCheck::every_byte, mix::MixCheck::pieces_read_later};
        for (int i = 0; i < 2; i++) {
            MixFile file;
            EXPECT_EQ(mix_file_open(file, path, whys[i], checks[i]), c.valid) << whys[i];
            mix_file_close(file);
        }
        EXPECT_EQ(whys[0], whys[1]);
    }
}

}  // namespace
