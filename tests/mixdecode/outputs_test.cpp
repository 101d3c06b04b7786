// SPDX-License-Identifier: GPL-3.0-or-later
// The WAV header.
#include <gtest/gtest.h>

#include <stdio.h>

#include <vector>

#include "mixdecode/wav_writer.h"

namespace {

// Has wav_write_header write a stereo header to a temporary file, reads the 44 bytes back to check
// them field by field, and expects one frame over wav_max_frames to be refused.
TEST(Wav, HeaderCountsTheSamples)
{
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(wav_write_header(f, 15734, 2, 1000));
    uint8_t h[44];
    rewind(f);
    ASSERT_EQ(fread(h, 1, 44, f), 44u);
    fclose(f);
    auto le32 = [&](int at) {
        return h[at] | h[at + 1] << 8 | h[at + 2] << 16 | static_cast<uint32_t>(h[at + 3]) << 24;
    };
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 4), "RIFF");
    // 1000 frames of two 2-byte samples are 4000 bytes; 36 is the header without its first 8.
    EXPECT_EQ(le32(4), 36u + 4000);
    EXPECT_EQ(le32(24), 15734u);
    EXPECT_EQ(le32(28), 15734u * 4);
    EXPECT_EQ(le32(40), 4000u);
    EXPECT_EQ(h[22], 2);
    EXPECT_FALSE(wav_write_header(stdout, 15734, 2, wav_max_frames(2) + 1));
}

}  // namespace
