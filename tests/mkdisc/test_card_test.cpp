// SPDX-License-Identifier: GPL-3.0-or-later
// Movies of content=testcard: made on a disc, converted by tammix, checked by
// mixinfo and decoded by mixdecode without damage, and the decoded pictures
// and sound are the test card and the tone.
#include <gtest/gtest.h>

#include <cmath>

#include "support.h"

namespace {

struct EncodedCase {
    const char* name;
    std::vector<std::string> maker_options;
    std::vector<std::string> rate_arguments;  // FPS and sound code for tammix
    unsigned channels;
    size_t audio_bytes;  // a frame
};

constexpr int FRAMES = 61;  // one cycle of the square and the first picture again
constexpr size_t WIDTH = 256, HEIGHT = 240;
constexpr size_t FRAME_BYTES = 6 + WIDTH * HEIGHT * 3 / 2;  // "FRAME\n", Y, U, V

ProcessResult run_program(const char* program, const std::vector<std::string>& args, const std::string& dir)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    return run_process(all, dir);
}

// Frame `frame` (from 1) of a Y4M file: its Y plane, then U, then V.
const uint8_t* y4m_frame(const Bytes& y4m, int frame)
{
    const size_t header = std::string(y4m.begin(), y4m.begin() + 200).find('\n') + 1;
    return y4m.data() + header + (frame - 1) * FRAME_BYTES + 6;
}

int luma(const uint8_t* frame, size_t x, size_t y)
{
    return frame[y * WIDTH + x];
}

int chroma_u(const uint8_t* frame, size_t x, size_t y)
{
    return frame[WIDTH * HEIGHT + (y / 2) * (WIDTH / 2) + x / 2];
}

// Where the square's left edge is in frame `frame` (from 1).
size_t square_left(int frame)
{
    return static_cast<size_t>((frame - 1) % 60) * (WIDTH - 32) / 59;
}

// Sign changes of one channel's 16-bit samples in a second of sound.
int crossings(const Bytes& wav, size_t data, unsigned channels, unsigned channel, size_t samples)
{
    int count = 0;
    int previous = 0;
    for (size_t i = 0; i < samples; i++) {
        const size_t at = data + (i * channels + channel) * 2;
        const int s = static_cast<int16_t>(wav[at] | (wav[at + 1] << 8));
        if (i > 0 && (s < 0) != (previous < 0)) {
            count++;
        }
        previous = s;
    }
    return count;
}

TEST(TestCard, TheMovieConvertsAndDecodesIntoTheCardAndTheTone)
{
    const std::vector<EncodedCase> cases = {
        {"cue, mono", {"--format=cue", "--movie=frames=61,content=testcard"}, {"15"}, 1, 526},
        {"iso, stereo", {"--format=iso", "--movie=frames=61,content=testcard,stereo"}, {"15", "11"}, 2, 1052},
    };
    for (const EncodedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        std::vector<std::string> maker = c.maker_options;
        maker.push_back("disc");
        ProcessResult made = run_mkdisc(maker, dir.path());
        ASSERT_EQ(made.status, 0) << made.err;
        const std::vector<MakerLine> movies = movie_lines(made.out);
        ASSERT_EQ(movies.size(), 1u);
        ASSERT_EQ(movies[0].frames, static_cast<uint64_t>(FRAMES));

        std::vector<std::string> convert = {c.maker_options[0] == "--format=iso" ? "--cdrom=disc.iso"
                                                                                 : "--cdrom=disc.cue",
                                            "MOVIE.MIX", std::to_string(movies[0].block), std::to_string(FRAMES)};
        convert.insert(convert.end(), c.rate_arguments.begin(), c.rate_arguments.end());
        ProcessResult run = run_program(TAMMIX_PROGRAM, convert, dir.path());
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("RAINBOW block number=15\n"), std::string::npos) << run.out;
        ProcessResult info = run_program(MIXINFO_PROGRAM, {"MOVIE.MIX"}, dir.path());
        EXPECT_EQ(info.status, 0) << info.err;

        ProcessResult decoded =
            run_program(MIXDECODE_PROGRAM, {"MOVIE.MIX", "--y4m=movie.y4m", "--wav=movie.wav"}, dir.path());
        ASSERT_EQ(decoded.status, 0) << decoded.err;
        EXPECT_EQ(decoded.err, "");  // no strip reported damaged

        const Bytes y4m = read_file(dir.path() + "/movie.y4m");
        ASSERT_GT(y4m.size(), FRAMES * FRAME_BYTES);
        for (int frame : {1, 30, 60, 61}) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const uint8_t* f = y4m_frame(y4m, frame);
            EXPECT_NEAR(luma(f, 16, 80), 191 * 0.299 + 191 * 0.587 + 191 * 0.114, 8);  // the 75% white bar
            EXPECT_NEAR(luma(f, 240, 80), 0, 8);                                       // the black bar
            EXPECT_NEAR(chroma_u(f, 208, 80), 128 + 0.5 * 191, 10);                    // the blue bar
            EXPECT_NEAR(luma(f, 128, 176), 128, 8);                                    // the middle of the ramp
            const size_t left = square_left(frame);
            EXPECT_NEAR(luma(f, left + 16, 215), 235, 12);                 // in the square
            EXPECT_NEAR(luma(f, (left + 16 + 128) % WIDTH, 215), 16, 12);  // beside it
        }
        EXPECT_TRUE(std::equal(y4m_frame(y4m, 1), y4m_frame(y4m, 1) + FRAME_BYTES - 6, y4m_frame(y4m, 61)));

        const Bytes wav = read_file(dir.path() + "/movie.wav");
        const size_t data = std::string(wav.begin(), wav.begin() + 100).find("data") + 8;
        const size_t samples = c.audio_bytes * 2 / c.channels * FRAMES;  // of each channel
        ASSERT_EQ(wav.size(), data + samples * c.channels * 2);
        // A second at the chip's 15734 Hz: 440 Hz on the left, 660 Hz on the right.
        EXPECT_NEAR(crossings(wav, data, c.channels, 0, 15734), 880, 10);
        if (c.channels == 2) {
            EXPECT_NEAR(crossings(wav, data, c.channels, 1, 15734), 1320, 10);
        }
    }
}

}  // namespace
