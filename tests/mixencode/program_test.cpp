// SPDX-License-Identifier: GPL-3.0-or-later
// mixencode as a translator runs it: originals made by tammix-mixenc and
// converted by the real tammix, pictures and sound written by ffmpeg, the
// results checked by mixinfo, decoded by mixdecode and read by ffprobe,
// and their streams converted again by tammix.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <math.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codec/fine_tables.h"
#include "codec/quantiser.h"
#include "codec/strip_format.h"
#include "mix/mix_pieces.h"
#include "process.h"
#include "test_content.h"

namespace {

// One test movie's parameters, read both by make_original, which turns them into program
// arguments, and by the tests, which reuse frames and code when a stream is converted a second
// time. The two must agree, or that second conversion could not match. audio counts both channels
// together, so 1052 with stereo is 526 bytes a channel, the same as 526 with mono.
struct Original {
    int frames;
    const char* sound;  // mixenc's --sound
    int audio;          // bytes a frame, both channels
    int code;           // tammix's sampling-rate code
};

// GoogleTest finds this by argument type when it prints a parameter; without it a failing case
// would be shown as the raw bytes of the struct. The overload has to stay in the type's own
// namespace.
void PrintTo(const Original& c, std::ostream* os)
{
    *os << c.sound;
}

// ORIG.MIX in folder from a test movie through tammix, at 30 fps.
void make_original(const TempFolder& folder, const Original& o)
{
    // Names are relative because each program runs inside the folder. The result is left there as
    // a file and not returned, since the ASSERT_ macros work only in a function that returns void.
    // A failed one leaves this function, not the test that called it.
    ProcessResult enc =
        run_process({MIXENC_BIN, "--frames=" + std::to_string(o.frames), std::string("--sound=") + o.sound,
                     "--audio=" + std::to_string(o.audio), "orig.iso"},
                    folder.path());
    ASSERT_EQ(enc.status, 0) << enc.err;
    // tammix takes the same frame count that mixenc was given; the sound code must suit the sound
    // mode chosen above, as in the pairs mono with 3 and stereo with 11.
    ProcessResult conv = run_process(
        {TAMMIX_BIN, "--cdrom=orig.iso", "ORIG.MIX", "0", std::to_string(o.frames), "30", std::to_string(o.code)},
        folder.path());
    ASSERT_EQ(conv.status, 0) << conv.out << conv.err;
}

// args is taken by value because the program's own name is put in front of it; callers pass just
// the options and file names, relative to folder.
ProcessResult encode(const TempFolder& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), MIXENCODE_BIN);
    return run_process(args, folder.path());
}

// Two independent readers must agree: mixinfo has to exit with 0 and print its valid line, and
// mixdecode has to exit with 0 and keep standard error empty. A decode that succeeds with a
// warning therefore still fails here.
void expect_valid_and_clean(const TempFolder& folder, const std::string& mix)
{
    ProcessResult info = run_process({MIXINFO_BIN, mix}, folder.path());
    EXPECT_EQ(info.status, 0) << info.out << info.err;
    EXPECT_NE(info.out.find("status:         valid"), std::string::npos) << info.out;
    ProcessResult dec = run_process({MIXDECODE_BIN, mix}, folder.path());
    EXPECT_EQ(dec.status, 0) << dec.err;
    EXPECT_EQ(dec.err, "");
}

// One movie frame's raw bytes, with sound split by channel. For mono sound[1] is empty, and
// write_stream_iso tells mono from stereo by that.
struct Frame {
    std::vector<uint8_t> video, sound[2];
};

// Reads a MIX file back through the project's own reader, copying each frame's pieces out by
// offset and size. It returns a value, so it can use just EXPECT_: a failed open or read is
// recorded and the function still goes on to return what it has. Callers that index the result
// check its size first.
std::vector<Frame> frames_of(const std::string& path)
{
    MixPieces m;
    std::vector<Frame> frames;
    EXPECT_TRUE(mix_pieces_open(m, open(path.c_str(), O_RDONLY | O_CLOEXEC))) << path;
    MixFrame f;
    while (mix_pieces_next(m, f)) {
        Frame frame;
        // The buffer must have its full size before the read, which writes straight into it.
        frame.video.resize(f.video_size);
        EXPECT_TRUE(mix_pieces_read(m, f.video_offset, f.video_size, frame.video.data()));
        for (int c = 0; c < 2; c++) {
            frame.sound[c].resize(f.sound_size[c]);
            EXPECT_TRUE(mix_pieces_read(m, f.sound_offset[c], f.sound_size[c], frame.sound[c].data()));
        }
        frames.push_back(frame);
    }
    mix_pieces_close(m);
    return frames;
}

// The stream's bytes up to the end of each frame: 4 + video + sound.
std::vector<uint64_t> stream_ends(const std::vector<Frame>& frames)
{
    std::vector<uint64_t> ends;
    uint64_t sum = 0;
    for (const Frame& f : frames) {
        // The 4 is the pair of 16-bit sizes that write_stream_iso puts before each frame. Two
        // frames of 2000 video bytes and 526 sound bytes give the ends 2530 and 5060. Since these
        // are running totals, comparing them frame by frame compares when data arrives, not how
        // large single frames are.
        sum += 4 + f.video.size() + f.sound[0].size() + f.sound[1].size();
        ends.push_back(sum);
    }
    return ends;
}

// The Tamsel stream of a MIX file as a plain ISO image, the two channel
// halves of stereo sound joined back in 2-byte groups.
void write_stream_iso(const std::string& path, const std::vector<Frame>& frames)
{
    std::vector<unsigned char> iso;
    for (const Frame& f : frames) {
        // The stream's second size covers the sound of both channels; the split into halves exists
        // just in the MIX file.
        const size_t a = f.sound[0].size() + f.sound[1].size();
        // Both sizes are written low byte first in 16 bits, so 0x1234 becomes 34 12, and a size of
        // 65536 or more would not fit.
        const unsigned char sizes[4] = {static_cast<unsigned char>(f.video.size()),
                                        static_cast<unsigned char>(f.video.size() >> 8), static_cast<unsigned char>(a),
                                        static_cast<unsigned char>(a >> 8)};
        iso.insert(iso.end(), sizes, sizes + 4);
        iso.insert(iso.end(), f.video.begin(), f.video.end());
        if (f.sound[1].empty()) {
            iso.insert(iso.end(), f.sound[0].begin(), f.sound[0].end());
        } else {
            // Takes 2 bytes of one channel, then 2 of the other: halves L0 L1 L2 L3 and R0 R1 R2
            // R3 become L0 L1 R0 R1 L2 L3 R2 R3. Both halves must have the same even length, since
            // the loop runs over the first and steps by whole groups; odd halves would run past
            // the end.
            for (size_t g = 0; g < f.sound[0].size(); g += 2)
                for (int c = 0; c < 2; c++)
                    iso.insert(iso.end(), f.sound[c].begin() + static_cast<ptrdiff_t>(g),
                               f.sound[c].begin() + static_cast<ptrdiff_t>(g + 2));
        }
    }
    // Rounds up to whole 2048-byte sectors and adds one more sector of zeros. 5060 bytes become
    // 6144 + 2048 = 8192, and an exact 4096 becomes 6144, so at least one empty sector follows the
    // stream.
    iso.resize((iso.size() + 2047) / 2048 * 2048 + 2048, 0);
    write_file(path, iso);
}

// Cuts one picture, Y then U then V, out of a whole Y4M file by arithmetic alone. frame counts
// from 0, and strips must be the movie's real height in units of 16 lines, or each offset after
// the first picture is wrong.
std::vector<uint8_t> y4m_frame(const std::vector<unsigned char>& y4m, int frame, int strips)
{
    // The stream header is one text line; its newline has to lie within the first 200 bytes, and
    // the file must be at least that long.
    const size_t header = std::string(y4m.begin(), y4m.begin() + 200).find('\n') + 1;
    const size_t luma = 256u * 16 * strips;
    // Each picture is preceded by the 6 bytes of "FRAME" and a newline, without parameters. At 15
    // strips luma is 61440 bytes, a 4:2:0 picture 92160, and the distance between pictures 92166.
    const size_t bytes = 6 + luma * 3 / 2;
    const size_t at = header + static_cast<size_t>(frame) * bytes + 6;
    return std::vector<uint8_t>(y4m.begin() + static_cast<ptrdiff_t>(at),
                                y4m.begin() + static_cast<ptrdiff_t>(at + luma * 3 / 2));
}

// Peak signal-to-noise ratio in decibels over the Y plane, which comes first in frame, so one
// index serves both pictures. If every sample is off by 5 the mean square is 25 and the result
// about 34.2. Identical pictures divide by zero and give infinity, which still passes a lower
// bound.
double luma_psnr(const std::vector<uint8_t>& frame, const Picture& source)
{
    double sum = 0;
    for (size_t i = 0; i < source.y.size(); i++)
        sum += (frame[i] - source.y[i]) * (frame[i] - source.y[i]);
    return 10 * log10(255.0 * 255.0 / (sum / static_cast<double>(source.y.size())));
}

// Mean of a rectangle of a plane of the frame (0 Y, 1 U, 2 V).
double mean(const std::vector<uint8_t>& frame, int plane, int x0, int y0, int w, int h)
{
    const int width = plane ? 128 : 256;
    // The plane offsets are those of a 256x240 picture: U starts at 61440 and V at 76800. Frames
    // of another height need other offsets.
    const size_t base = plane == 0 ? 0 : (plane == 1 ? 256u * 240 : 256u * 240 + 128u * 120);
    // The rectangle is given in luma pixels and halved for U and V. The one at 72,56 of 80x48
    // covers 40x24 chroma samples from 36,28. Position and size should be even, so that the halves
    // are exact and the divisor matches the samples summed.
    const int step = plane ? 2 : 1;
    double sum = 0;
    for (int y = y0 / step; y < (y0 + h) / step; y++)
        for (int x = x0 / step; x < (x0 + w) / step; x++)
            sum += frame[base + static_cast<size_t>(y) * width + x];
    return sum / ((h / step) * (w / step));
}

class RoundTrip : public ::testing::TestWithParam<Original> {};

// Follows a translator's whole job: decode the original, change some pictures, encode against the
// original's limits with its sound copied, then check size, timing, sound bytes and picture
// quality. The frames outside the edit are judged too, so bytes spent on the box may not visibly
// cost the rest.
TEST_P(RoundTrip, ABoxDrawnOnAMovieGoesBackWithinItsSectorsAndPace)
{
    const Original& o = GetParam();
    TempFolder folder;
    make_original(folder, o);
    ProcessResult dec = run_process({MIXDECODE_BIN, "ORIG.MIX", "--y4m=orig.y4m"}, folder.path());
    ASSERT_EQ(dec.status, 0) << dec.err;
    // between() includes both ends, so the box is on frames 10 to 40 counted from 0, the same
    // range the loop below tests. The range and pixel format are spelled out so that the edited
    // file keeps full-range 4:2:0 samples like the decoded one.
    ProcessResult box = run_process({FFMPEG_BIN, "-v", "error", "-i", "orig.y4m", "-vf",
                                     "drawbox=x=64:y=48:w=96:h=64:color=red:t=fill:enable='between(n,10,40)'",
                                     "-pix_fmt", "yuv420p", "-color_range", "pc", "-strict", "-1", "edited.y4m"},
                                    folder.path());
    ASSERT_EQ(box.status, 0) << box.err;
    ProcessResult run = encode(folder, {"--like=ORIG.MIX", "--sound-from=ORIG.MIX", "edited.y4m", "NEW.MIX"});
    ASSERT_EQ(run.status, 0) << run.err;
    expect_valid_and_clean(folder, "NEW.MIX");

    const std::vector<Frame> orig = frames_of(folder / "ORIG.MIX"), made = frames_of(folder / "NEW.MIX");
    ASSERT_EQ(made.size(), orig.size());
    const std::vector<uint64_t> orig_ends = stream_ends(orig), made_ends = stream_ends(made);
    // The original's length rounded up to whole sectors, the space it takes on a disc: 5060 bytes
    // count as 6144.
    const uint64_t sectors = (orig_ends.back() + 2047) / 2048 * 2048;
    EXPECT_LE(made_ends.back(), sectors);
    for (size_t f = 0; f < made.size(); f++) {
        // The bound is on running totals, so a single frame may be larger than its original if
        // earlier ones saved enough. With original ends 2530 and 5060, made ends of 2000 and 5000
        // pass although the second frame has 3000 bytes. Sound is compared byte for byte, because
        // copied sound must not be encoded again.
        ASSERT_LE(made_ends[f], orig_ends[f]) << "frame " << f + 1 << " comes later off the disc";
        EXPECT_EQ(made[f].sound[0], orig[f].sound[0]) << "frame " << f + 1;
        EXPECT_EQ(made[f].sound[1], orig[f].sound[1]) << "frame " << f + 1;
    }
    // The lower bound catches an encoder that keeps the limits by wasting the room: at least 97
    // percent of the original's bytes must be used.
    EXPECT_GE(made_ends.back(), orig_ends.back() * 97 / 100);

    // The stream converted by tammix gives the same file again: its
    // segment count and frame rate are the converter's.
    TempFolder again;
    // A second folder lets the output carry the same name, NEW.MIX. The header holds the name, so
    // under another one the byte comparison would fail even for an identical stream.
    write_stream_iso(again / "new.iso", made);
    ProcessResult conv = run_process(
        {TAMMIX_BIN, "--cdrom=new.iso", "NEW.MIX", "0", std::to_string(o.frames), "30", std::to_string(o.code)},
        again.path());
    ASSERT_EQ(conv.status, 0) << conv.out << conv.err;
    EXPECT_EQ(read_file(again / "NEW.MIX"), read_file(folder / "NEW.MIX"));

    dec = run_process({MIXDECODE_BIN, "NEW.MIX", "--y4m=new.y4m"}, folder.path());
    ASSERT_EQ(dec.status, 0) << dec.err;
    const std::vector<unsigned char> new_y4m = read_file(folder / "new.y4m"), orig_y4m = read_file(folder / "orig.y4m"),
                                     edited_y4m = read_file(folder / "edited.y4m");
    // Pictures are compared from the decoded Y4M files, which hold 15 strips, or 240 lines, each.
    for (int f = 0; f < o.frames; f++) {
        const std::vector<uint8_t> n = y4m_frame(new_y4m, f, 15);
        if (f >= 10 && f <= 40) {
            // The box as the edited pictures have it, inside its edges.
            const std::vector<uint8_t> e = y4m_frame(edited_y4m, f, 15);
            // The rectangle lies 8 pixels inside each side of the 96x64 box (64 + 8, 48 + 8, 96 -
            // 16, 64 - 16), which keeps the blurred edges out of the means. They may differ by 3
            // levels of 255.
            for (int plane = 0; plane < 3; plane++)
                EXPECT_NEAR(mean(n, plane, 72, 56, 80, 48), mean(e, plane, 72, 56, 80, 48), 3)
                    << "frame " << f << " plane " << plane;
            // Checks that there is a red box at all: had the filter drawn nothing, both means
            // would still agree, but V would not be this high.
            EXPECT_GT(mean(n, 2, 72, 56, 80, 48), 200) << "frame " << f;
        } else {
            // Frame f shows test picture f + 1. Both encodes are measured against that clean
            // source and not against each other, since the original has losses of its own; the new
            // one may be at most 1 dB worse, so 34 dB allows 33.
            const Picture source = test_picture(static_cast<uint32_t>(f + 1), 15);
            const double was = luma_psnr(y4m_frame(orig_y4m, f, 15), source), is = luma_psnr(n, source);
            EXPECT_GE(is, was - 1) << "frame " << f;
        }
    }
}

// The sound's name becomes the test's suffix. GoogleTest wants suffixes unique and made of
// letters, digits and underscores, so another mono or stereo case would need a different name
// function.
INSTANTIATE_TEST_SUITE_P(Sound, RoundTrip,
                         ::testing::Values(Original{60, "mono", 526, 3}, Original{60, "stereo", 1052, 11}),
                         [](const ::testing::TestParamInfo<Original>& info) { return std::string(info.param.sound); });

// A movie that is still for its first half and busy for its second: one
// smooth picture, then moving ones with grain, as a full-range Y4M file.
void write_still_to_busy(const std::string& path, int frames)
{
    // The header states full range, so that the samples are not taken for limited-range video and
    // stretched.
    std::string out = "YUV4MPEG2 W256 H240 F30:1 Ip A1:1 C420jpeg XCOLORRANGE=FULL\n";
    // A fixed seed makes the grain, and so the file, the same on each run; tests compare encodes
    // of it byte for byte.
    uint32_t seed = 12345;
    for (int f = 0; f < frames; f++) {
        out += "FRAME\n";
        // For 60 frames, 0 to 29 are still and 30 to 59 busy. An odd count gives the extra frame
        // to the busy part.
        const bool busy = f >= frames / 2;
        const Picture p = test_picture(busy ? static_cast<uint32_t>(f + 1) : 1, 15);
        std::string planes;
        for (const std::vector<uint8_t>* plane : {&p.y, &p.u, &p.v})
            for (uint8_t v : *plane) {
                // A linear congruential generator; the unsigned product wraps at 32 bits by
                // definition. The grain uses the top bits because the low bits of such a generator
                // repeat after a short cycle.
                seed = seed * 1103515245u + 12345u;
                // The top 5 bits run from 0 to 31, which gives grain from -16 to 15. The sum is
                // clamped to a byte afterwards, otherwise bright samples would wrap to dark ones.
                const int grain = busy ? static_cast<int>(seed >> 27) - 16 : 0;
                planes += static_cast<char>(std::min(255, std::max(0, v + grain)));
            }
        out += planes;
    }
    write_text(path, out);
}

// A named set of mixencode limits. The test passes the options on and also parses them itself to
// work out what to expect, so a new kind of option needs a branch there or it goes unchecked.
struct LimitCase {
    const char* name;
    std::vector<std::string> options;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class Limits : public ::testing::TestWithParam<LimitCase> {};

// The movie is uneven on purpose of the check: a limit shared out equally by frame would starve
// the busy half, so meeting the limits and using them up needs bytes moved from the still half to
// the busy one.
TEST_P(Limits, HoldForEveryFrameAndTheBindingOneIsUsed)
{
    const LimitCase& c = GetParam();
    TempFolder folder;
    // Its 60 frames match those of busy.y4m, so the pace can be compared index by index and its
    // sound has one chunk for each picture.
    make_original(folder, Original{60, "mono", 526, 3});
    write_still_to_busy(folder / "busy.y4m", 60);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--sound-from=ORIG.MIX", "busy.y4m", "NEW.MIX"});
    ProcessResult run = encode(folder, args);
    ASSERT_EQ(run.status, 0) << run.err;
    expect_valid_and_clean(folder, "NEW.MIX");
    const std::vector<uint64_t> orig = stream_ends(frames_of(folder / "ORIG.MIX"));
    const std::vector<Frame> made_frames = frames_of(folder / "NEW.MIX");
    const std::vector<uint64_t> made = stream_ends(made_frames);
    // Guards the fixed indices below, such as made[29], as well as the frame-by-frame comparisons.
    ASSERT_EQ(made.size(), 60u);
    // The smallest limit on the whole stream. It keeps this starting value when the sole option is
    // --max-rate, which bounds a window and not the total. With pace and size together it ends as
    // the lower of the original's length and 250000.
    uint64_t binding = UINT64_MAX;
    for (const std::string& option : c.options) {
        // rfind with position 0 matches just at the start, so this is a prefix test; substr(7)
        // then skips the length of "--size=".
        if (option.rfind("--size=", 0) == 0) {
            const uint64_t size = std::stoull(option.substr(7));
            binding = std::min(binding, size);
            for (size_t f = 0; f < made.size(); f++)
                ASSERT_LE(made[f], size) << "frame " << f + 1;
        } else if (option.rfind("--pace=", 0) == 0) {
            binding = std::min(binding, orig.back());
            for (size_t f = 0; f < made.size(); f++)
                ASSERT_LE(made[f], orig[f]) << "frame " << f + 1;
        } else if (option.rfind("--max-rate=", 0) == 0) {
            const uint64_t rate = std::stoull(option.substr(11));
            uint64_t largest = 0;
            for (size_t e = 0; e < made.size(); e++) {
                // Bytes in the last 30 frames, one second at 30 a second, from a difference of
                // running totals. For e = 30 it is made[30] - made[0], the 2nd to the 31st frame.
                // Before that the window reaches back to the start and holds fewer frames, or
                // exactly 30 at e = 29.
                const uint64_t w = made[e] - (e >= 30 ? made[e - 30] : 0);
                ASSERT_LE(w, rate) << "frames up to " << e + 1;
                largest = std::max(largest, w);
            }
            // At least one window must come close to the limit: for 150000 the fullest must hold
            // 145500 bytes or more.
            EXPECT_GE(largest, rate * 97 / 100);
        }
    }
    if (binding != UINT64_MAX) {
        // A limit that is kept but hardly used fails: with --size=300000 the stream must reach
        // 291000 bytes.
        EXPECT_GE(made.back(), binding * 97 / 100) << made.back() << " of " << binding;
    }
    // The still half is cheap: the busy half got the bytes.
    EXPECT_LT(made[29], made.back() - made[29]);
}

INSTANTIATE_TEST_SUITE_P(Movies, Limits,
                         ::testing::Values(LimitCase{"pace", {"--pace=ORIG.MIX"}}, LimitCase{"size", {"--size=300000"}},
                                           LimitCase{"max_rate", {"--max-rate=150000"}},
                                           LimitCase{"pace_and_size", {"--pace=ORIG.MIX", "--size=250000"}}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// Files as ffmpeg writes them: pictures of another size, sound of another
// rate, read through FFmpeg's libraries.
struct InputCase {
    const char* name;
    std::vector<std::string> ffmpeg;  // output options and file
    const char* input;                // what mixencode is given
    bool sound;
};

void PrintTo(const InputCase& c, std::ostream* os)
{
    *os << c.name;
}

class Inputs : public ::testing::TestWithParam<InputCase> {};

// Runs one ffmpeg-made input through encode and decode, then lets ffprobe count what came out.
// Since ffprobe shares no code with mixdecode's writers, wrong headers in the Y4M or WAV file show
// up here.
TEST_P(Inputs, AreEncodedAndDecodeAsTheyShould)
{
    const InputCase& c = GetParam();
    TempFolder folder;
    std::vector<std::string> args = {FFMPEG_BIN,
                                     "-v",
                                     "error",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "testsrc2=s=320x200:r=30:d=2",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "sine=f=440:r=44100:d=2"};
    // The first 7 arguments are the program, its log options and the picture source; cutting there
    // drops the whole sound input.
    if (!c.sound) {
        args.resize(7);
    }
    args.insert(args.end(), c.ffmpeg.begin(), c.ffmpeg.end());
    ProcessResult made = run_process(args, folder.path());
    ASSERT_EQ(made.status, 0) << made.err;
    // The 320x200 source has to be scaled to 256x224, which is 14 strips, and the program must
    // tell the user the new size.
    std::vector<std::string> options = {"--size=600000", "--height=224"};
    if (!c.sound)
        options.push_back("--sound=none");
    options.insert(options.end(), {c.input, "NEW.MIX"});
    ProcessResult run = encode(folder, options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("made 256x224"), std::string::npos) << run.err;
    expect_valid_and_clean(folder, "NEW.MIX");
    ProcessResult dec = run_process({MIXDECODE_BIN, "NEW.MIX", "--y4m=out.y4m", "--wav=out.wav"}, folder.path());
    // For a movie without sound the status that counts is that of a decode which asks for no WAV.
    if (!c.sound) {
        dec = run_process({MIXDECODE_BIN, "NEW.MIX", "--y4m=out.y4m"}, folder.path());
    }
    ASSERT_EQ(dec.status, 0) << dec.err;
    // Two seconds at 30 frames a second must come out as 60 decoded frames, neither dropped nor
    // doubled. ffprobe decodes them to count, so a damaged picture line is noticed too.
    ProcessResult probe =
        run_process({FFPROBE_BIN, "-v", "error", "-count_frames", "-show_entries", "stream=width,height,nb_read_frames",
                     "-of", "default=noprint_wrappers=1", "out.y4m"},
                    folder.path());
    EXPECT_EQ(probe.out, "width=256\nheight=224\nnb_read_frames=60\n") << probe.err;
    if (c.sound) {
        // duration_ts counts samples here. The rate is about 15734.27 Hz, so two seconds are
        // 31468.5 samples, of which 31468 whole ones are expected, while the WAV header holds the
        // rate as 15734.
        probe = run_process({FFPROBE_BIN, "-v", "error", "-show_entries", "stream=sample_rate,channels,duration_ts",
                             "-of", "default=noprint_wrappers=1", "out.wav"},
                            folder.path());
        // Two seconds of 2,250,000 / 143 Hz, mono.
        EXPECT_EQ(probe.out, "sample_rate=15734\nchannels=1\nduration_ts=31468\n") << probe.err;
    }
}

// The cases vary container, codec and the presence of sound. In the last one ffmpeg needs its
// file: prefix to write a name with a colon, while mixencode is given the bare name and must find
// the file without help.
INSTANTIATE_TEST_SUITE_P(
    Files, Inputs,
    ::testing::Values(InputCase{"mkv_ffv1_flac", {"-c:v", "ffv1", "-c:a", "flac", "in.mkv"}, "in.mkv", true},
                      InputCase{"mp4", {"-c:v", "mpeg4", "-q:v", "2", "-c:a", "aac", "in.mp4"}, "in.mp4", true},
                      InputCase{"avi", {"-c:v", "mjpeg", "-q:v", "2", "-c:a", "pcm_s16le", "in.avi"}, "in.avi", true},
                      InputCase{"png_sequence", {"-c:v", "png", "frame%03d.png"}, "frame%03d.png", false},
                      // A name with a colon is a file's, not a protocol's.
                      InputCase{
                          "colon_in_name", {"-c:v", "ffv1", "-c:a", "flac", "file:take:2.mkv"}, "take:2.mkv", true}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// Nothing under the output's name, nor any file of the run, after a failure.
void expect_nothing_left(const TempFolder& folder, const std::vector<std::string>& before)
{
    // Compares lists of names, so before has to be taken after the last input is written and
    // before the program runs. An extra temporary file, a partial output and a lost input all make
    // the lists differ.
    EXPECT_EQ(list_folder(folder.path()), before);
}

TEST(Refusals, NothingFitsSaysWhatTheCoarsestNeeds)
{
    TempFolder folder;
    write_still_to_busy(folder / "busy.y4m", 20);
    const std::vector<std::string> before = list_folder(folder.path());
    // 1000 bytes for 20 pictures leave 50 bytes each, too few even at the coarsest scale.
    ProcessResult run = encode(folder, {"--size=1000", "--sound=none", "busy.y4m", "NEW.MIX"});
    EXPECT_EQ(run.status, 1);
    // The message is matched only as far as the byte count, which depends on the encoder.
    EXPECT_NE(run.err.find("no quantiser scale meets the limits: the coarsest encode takes "), std::string::npos)
        << run.err;
    // Exactly one newline means exactly one line of error, with no second message after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    expect_nothing_left(folder, before);
}

TEST(Refusals, AnotherFrameCountThanTheOriginalsGivesBoth)
{
    TempFolder folder;
    make_original(folder, Original{60, "mono", 526, 3});
    write_still_to_busy(folder / "busy.y4m", 50);
    const std::vector<std::string> before = list_folder(folder.path());
    // 60 frames against 50, without --fit: the program must refuse and not stretch or cut by
    // itself. The whole text is compared, as it has to name both files' counts and rates and the
    // option that helps.
    ProcessResult run = encode(folder, {"--like=ORIG.MIX", "busy.y4m", "NEW.MIX"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "mixencode: --like ORIG.MIX has 60 frames at 30 frames a second, the pictures of busy.y4m 50 "
                       "at 30 frames a second: give --fit to take them at the original's rate and count\n");
    expect_nothing_left(folder, before);
}

TEST(Program, NewSoundLikeTheOriginalTakesItsModeAndItsChunks)
{
    // At 30 fps in the header but with the chunks of 15 (as the scan's fps
    // and the original tool's estimate differ): the new sound keeps the
    // original's bytes a frame, so it runs at the original's pace.
    for (const Original& o :
         {Original{30, "mono", 526, 3}, Original{30, "stereo", 1052, 11}, Original{30, "stereo", 2104, 12}}) {
        // Tells the three cases apart in a failure, two of which share the mode stereo.
        SCOPED_TRACE(o.code);
        TempFolder folder;
        make_original(folder, o);
        write_still_to_busy(folder / "busy.y4m", 30);
        // Two seconds of sound suit 30 chunks of a fifteenth of a second each. That is why
        // standard error can be required to stay empty: there is neither silence to fill in nor
        // sound left over to report.
        ProcessResult made = run_process(
            {FFMPEG_BIN, "-v", "error", "-f", "lavfi", "-i", "sine=f=440:r=44100:d=2", "dub.wav"}, folder.path());
        ASSERT_EQ(made.status, 0) << made.err;
        ProcessResult run = encode(folder, {"--like=ORIG.MIX", "--audio=dub.wav", "busy.y4m", "NEW.MIX"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "") << run.err;
        expect_valid_and_clean(folder, "NEW.MIX");
        // Byte 39 of the header must equal the original's, although the sound itself is new and no
        // sound mode is given on the command line.
        EXPECT_EQ(read_file(folder / "NEW.MIX")[39], read_file(folder / "ORIG.MIX")[39]);
        const std::vector<Frame> orig = frames_of(folder / "ORIG.MIX"), made_frames = frames_of(folder / "NEW.MIX");
        ASSERT_EQ(made_frames.size(), orig.size());
        for (size_t f = 0; f < orig.size(); f++) {
            // Just the sizes are compared, since the sound's content differs; each channel must
            // match in every frame, not only in total.
            ASSERT_EQ(made_frames[f].sound[0].size(), orig[f].sound[0].size()) << "frame " << f + 1;
            ASSERT_EQ(made_frames[f].sound[1].size(), orig[f].sound[1].size()) << "frame " << f + 1;
        }
    }
}

TEST(Refusals, AStereoOriginalOfOddHalvesIsNoSoundToCopy)
{
    // Stereo chunks of 6 bytes, not whole 4-byte groups: tammix splits
    // each into halves of 3 bytes, which no valid file holds.
    TempFolder folder;
    write_still_to_busy(folder / "busy.y4m", 10);
    // Starts from valid pictures without sound, so that the 3-byte halves added below are the one
    // thing wrong with the file.
    ProcessResult run = encode(folder, {"--sound=none", "--fps=15", "busy.y4m", "PICTURES.MIX"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<Frame> frames = frames_of(folder / "PICTURES.MIX");
    for (Frame& f : frames) {
        f.sound[0] = {0x11, 0x22, 0x33};
        f.sound[1] = {0x44, 0x55, 0x66};
    }
    std::vector<unsigned char> iso;
    for (const Frame& f : frames) {
        // The sound size is 6, both halves together, low byte first.
        const unsigned char sizes[4] = {static_cast<unsigned char>(f.video.size()),
                                        static_cast<unsigned char>(f.video.size() >> 8), 6, 0};
        iso.insert(iso.end(), sizes, sizes + 4);
        iso.insert(iso.end(), f.video.begin(), f.video.end());
        // The 6 sound bytes go in as one run. write_stream_iso cannot be used here, as it joins
        // channels in 2-byte groups and these halves are not a whole number of them.
        iso.insert(iso.end(), f.sound[0].begin(), f.sound[0].end());
        iso.insert(iso.end(), f.sound[1].begin(), f.sound[1].end());
    }
    iso.resize((iso.size() + 2047) / 2048 * 2048 + 2048, 0);
    write_file(folder / "odd.iso", iso);
    ProcessResult conv = run_process({TAMMIX_BIN, "--cdrom=odd.iso", "ODD.MIX", "0", "10", "15", "11"}, folder.path());
    ASSERT_EQ(conv.status, 0) << conv.out << conv.err;

    // mixinfo and mixencode must both give this text, so a user sees the same reason whichever
    // program meets the file.
    const char odd[] = "frame 0 (index entries 1 and 2): stereo channels of 3 bytes each";
    ProcessResult info = run_process({MIXINFO_BIN, "ODD.MIX"}, folder.path());
    EXPECT_EQ(info.status, 1);
    EXPECT_NE(info.err.find(odd), std::string::npos) << info.err;
    const std::vector<std::string> before = list_folder(folder.path());
    // The sound is refused both when it is the only thing taken from the file and when --like
    // names the file as well.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--sound-from=ODD.MIX"}, {"--like=ODD.MIX", "--sound-from=ODD.MIX"}}) {
        std::vector<std::string> args = options;
        args.insert(args.end(), {"busy.y4m", "NEW.MIX"});
        run = encode(folder, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(std::string("ODD.MIX: not a valid MIX file: ") + odd), std::string::npos) << run.err;
        expect_nothing_left(folder, before);
    }
}

TEST(Refusals, AnOriginalThatIsNoMovieToReplaceSaysWhatItIs)
{
    TempFolder folder;
    make_original(folder, Original{10, "mono", 526, 3});
    write_still_to_busy(folder / "busy.y4m", 10);
    std::vector<unsigned char> tall = read_file(folder / "ORIG.MIX");
    // Changes just the strip count, so the rest of the header and the index stay as tammix wrote
    // them and the refusal must come from this byte.
    tall[37] = 255;
    write_file(folder / "TALL.MIX", tall);
    // A movie of no frames, as tammix writes one.
    ProcessResult enc = run_process({MIXENC_BIN, "--frames=1", "empty.iso"}, folder.path());
    ASSERT_EQ(enc.status, 0) << enc.err;
    ProcessResult conv = run_process({TAMMIX_BIN, "--cdrom=empty.iso", "EMPTY.MIX", "0", "0", "30"}, folder.path());
    ASSERT_EQ(conv.status, 0) << conv.out << conv.err;
    const std::vector<std::string> before = list_folder(folder.path());
    const std::pair<const char*, const char*> cases[] = {
        {"--like=TALL.MIX",
         "TALL.MIX: its header gives 255 strips a picture (byte 37), more than the 30 (480 lines) a picture has"},
        {"--like=EMPTY.MIX", "EMPTY.MIX: has no frames: --like takes the movie NEW.MIX replaces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ProcessResult run = encode(folder, {c.first, "busy.y4m", "NEW.MIX"});
        EXPECT_EQ(run.status, 1);
        // The whole of standard error is compared, so the single line must have the program's name
        // in front and nothing else around it.
        EXPECT_EQ(run.err, std::string("mixencode: ") + c.second + "\n");
        expect_nothing_left(folder, before);
    }
}

TEST(Refusals, ADamagedOrShortInputIsAClearFailure)
{
    TempFolder folder;
    // Version 3 of FFV1 with slice checksums lets the decoder notice changed bytes; without them
    // spoilt pictures might decode to noise and pass for good ones.
    ProcessResult made =
        run_process({FFMPEG_BIN, "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=256x240:r=30:d=2", "-pix_fmt",
                     "yuv420p", "-color_range", "pc", "-c:v", "ffv1", "-level", "3", "-slicecrc", "1", "in.mkv"},
                    folder.path());
    ASSERT_EQ(made.status, 0) << made.err;
    std::vector<unsigned char> bytes = read_file(folder / "in.mkv");
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(bytes.size() / 2));
    write_file(folder / "cut.mkv", cut);
    std::vector<unsigned char> spoilt = bytes;
    // Flipping bits with a nonzero mask changes each of the 4000 bytes for certain, whatever it
    // held. The run starts a third of the way in, beyond the container's opening headers.
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 4000; i++)
        spoilt[i] ^= 0x5A;
    write_file(folder / "spoilt.mkv", spoilt);
    write_text(folder / "junk.avi", std::string(5000, 'x'));
    const std::vector<std::string> before = list_folder(folder.path());
    for (const char* name : {"cut.mkv", "spoilt.mkv", "junk.avi", "missing.mkv"}) {
        // --fps and --sound=none are given so that neither a missing rate nor missing sound can be
        // the cause of the failure.
        ProcessResult run = encode(folder, {"--sound=none", "--fps=30", name, "NEW.MIX"});
        if (std::string(name) == "cut.mkv" && run.status == 0) {
            // A cut that ends on a whole picture is a shorter movie.
            EXPECT_LT(frames_of(folder / "NEW.MIX").size(), 60u);
            // A successful run leaves its output, which must go before the next name is tried, or
            // the comparison with before would fail for the wrong reason.
            unlink((folder / "NEW.MIX").c_str());
            continue;
        }
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << name << ": " << run.err;
        // The position must be 0: the line begins with the program's own name, so a message
        // printed directly by a library would not pass.
        EXPECT_EQ(run.err.rfind("mixencode: ", 0), 0u) << run.err;
        expect_nothing_left(folder, before);
    }
}

TEST(Refusals, AY4MCutInsideAPictureIsCutShortFromAFileOrAPipe)
{
    TempFolder folder;
    write_still_to_busy(folder / "busy.y4m", 20);
    const std::string whole = read_text(folder / "busy.y4m");
    // A picture takes 6 + 92160 = 92166 bytes. The cuts are computed from this, so the next line
    // first confirms that the file really has that layout.
    const size_t header = whole.find('\n') + 1, frame = 6 + 256 * 240 * 3 / 2;
    ASSERT_EQ(whole.size(), header + 20 * frame);
    struct Cut {
        size_t bytes;
        const char* said;  // empty: a shorter movie of whole pictures
    };
    // The first cut falls between pictures, the second 3 bytes into the "FRAME" line and the third
    // 1000 bytes into the samples. The last two must both be reported as picture 16, counted from
    // 1, after 15 whole ones.
    const Cut cuts[] = {
        {header + 15 * frame, ""},
        {header + 15 * frame + 3, "ends inside picture 16, after 15 whole ones: the file is cut short"},
        {header + 15 * frame + 6 + 1000, "ends inside picture 16, after 15 whole ones: the file is cut short"},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.bytes);
        write_text(folder / "cut.y4m", whole.substr(0, cut.bytes));
        // Taken anew for each cut, because the first pass adds cut.y4m to the folder.
        const std::vector<std::string> before = list_folder(folder.path());
        for (const std::string& input : {std::string("cut.y4m"), std::string("-")}) {
            // The shell feeds cut.y4m to standard input in both runs; only the input "-" makes the
            // program read it from there. A pipe-like input has no name of its own, so the message
            // says standard input instead.
            ProcessResult run = run_process(
                {"sh", "-c", std::string(MIXENCODE_BIN) + " --sound=none --fps=30 " + input + " NEW.MIX < cut.y4m"},
                folder.path());
            if (*cut.said == '\0') {
                EXPECT_EQ(run.status, 0) << run.err;
                EXPECT_EQ(frames_of(folder / "NEW.MIX").size(), 15u);
                unlink((folder / "NEW.MIX").c_str());
                continue;
            }
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err,
                      "mixencode: " + (input == "-" ? std::string("standard input") : input) + ": " + cut.said + "\n");
            expect_nothing_left(folder, before);
        }
    }
}

// A mono 16-bit WAV of seconds at rate, a steady tone of its own rate.
void write_wav(const std::string& path, uint32_t rate, uint32_t seconds)
{
    std::string f;
    // Appends 32 bits low byte first, as RIFF needs, whatever the byte order of the machine.
    auto u32 = [&f](uint32_t v) {
        for (int i = 0; i < 4; i++)
            f += static_cast<char>(v >> (8 * i));
    };
    // Two bytes for each mono sample: 8000 Hz for 10 seconds is 160000 bytes.
    const uint32_t data = 2 * rate * seconds;
    f += "RIFF";
    // The RIFF size leaves out its own 8-byte start: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    u32(36 + data);
    f += "WAVEfmt ";
    u32(16);
    // Two 16-bit fields in one write: format 1, which is PCM, and one channel, giving the bytes 01
    // 00 01 00. The write of 2 and 16 below packs the bytes a sample group takes and the bits a
    // sample has in the same way.
    u32(1 | (1u << 16));
    u32(rate);
    u32(rate * 2);
    u32(2 | (16u << 16));
    f += "data";
    u32(data);
    for (uint32_t n = 0; n < rate * seconds; n++) {
        // Alternating signs give a tone at half the sampling rate. The value is stored low byte
        // first: -6000 is 0xE890 and becomes 90 E8.
        const int16_t v = n % 2 ? 6000 : -6000;
        f += static_cast<char>(v & 0xFF);
        f += static_cast<char>((v >> 8) & 0xFF);
    }
    write_text(path, f);
}

TEST(Program, SoundCutShortIsToldTruly)
{
    TempFolder folder;
    // One strip of 16 lines keeps the 420 pictures quick to encode; only their 14 seconds matter
    // here.
    ProcessResult made = run_process({FFMPEG_BIN, "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=256x16:r=30:d=14",
                                      "-pix_fmt", "yuv420p", "-color_range", "pc", "-strict", "-1", "p.y4m"},
                                     folder.path());
    ASSERT_EQ(made.status, 0) << made.err;
    write_wav(folder / "ten.wav", 8000, 10);
    write_wav(folder / "slow.wav", 1, 10);
    // Ten seconds of sound under fourteen of pictures: the sound ends early.
    ProcessResult run = encode(folder, {"--scale=15", "--audio=ten.wav", "p.y4m", "TEN.MIX"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "mixencode: ten.wav: the sound ends 4.00 s before the pictures; silence fills the rest\n");
    // At 1 Hz the resampler gives next to nothing of the ten seconds: the
    // line says so, not that the sound is short.
    run = encode(folder, {"--scale=15", "--audio=slow.wav", "p.y4m", "SLOW.MIX"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Matched up to the first figure that depends on the resampler; the 10.00 s is the input's own
    // length and is fixed.
    EXPECT_EQ(run.err.rfind("mixencode: slow.wav: resampled to the chip's rate, its 10.00 s of sound gave ", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find(" s; silence fills the last "), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Twenty seconds under fourteen: what is left out is said.
    write_wav(folder / "twenty.wav", 8000, 20);
    run = encode(folder, {"--scale=15", "--audio=twenty.wav", "p.y4m", "LONG.MIX"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "mixencode: twenty.wav: the sound goes on 6.00 s after the pictures end; that much is left out\n");
    // Pictures of 30 a second played at 15 take twice as long: the sound is
    // slowed with them.
    run = encode(folder, {"--scale=15", "--fps=15", "--audio=ten.wav", "p.y4m", "HALF.MIX"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "mixencode: p.y4m: its pictures run at 30.000 frames a second, the movie's at 15: the sound is "
                       "slowed to 50.00% of its speed (2.000 times as long) to stay with them\n"
                       "mixencode: ten.wav: the sound ends 8.00 s before the pictures; silence fills the rest\n");
}

TEST(Program, StandardInputAndThreadsGiveTheSameFile)
{
    TempFolder folder;
    write_still_to_busy(folder / "busy.y4m", 40);
    ProcessResult one = encode(folder, {"--size=400000", "--sound=none", "busy.y4m", "ONE.MIX"});
    ASSERT_EQ(one.status, 0) << one.err;
    // Runs in a subfolder so that the output can have the same name as the first; the header holds
    // it, and the files are compared whole. Input from a pipe and four threads are tested
    // together.
    ProcessResult threaded = run_process({"sh", "-c",
                                          std::string("mkdir -p t && cd t && cat ../busy.y4m | ") + MIXENCODE_BIN +
                                              " --size=400000 --sound=none --threads=4 - ONE.MIX"},
                                         folder.path());
    ASSERT_EQ(threaded.status, 0) << threaded.err;
    EXPECT_EQ(read_file(folder / "t/ONE.MIX"), read_file(folder / "ONE.MIX"));
    // More threads than processors only take memory: as many as there are.
    ProcessResult many = encode(folder, {"--size=400000", "--sound=none", "--threads=256", "busy.y4m", "MANY.MIX"});
    ASSERT_EQ(many.status, 0) << many.err;
    EXPECT_NE(many.err.find("mixencode: --threads=256: "), std::string::npos) << many.err;
    EXPECT_NE(many.err.find(" processors here, so "), std::string::npos) << many.err;
    const std::vector<unsigned char> many_mix = read_file(folder / "MANY.MIX"), one_mix = read_file(folder / "ONE.MIX");
    ASSERT_EQ(many_mix.size(), one_mix.size());
    EXPECT_TRUE(std::equal(many_mix.begin() + 36, many_mix.end(), one_mix.begin() + 36));  // after the name
    EXPECT_EQ(list_folder(folder / "t"), std::vector<std::string>{"ONE.MIX"});

    // The file gets the mode any new file of the user gets, not the
    // owner-only mode of its temporary name.
    ProcessResult masked = run_process(
        {"sh", "-c", std::string("umask 027 && ") + MIXENCODE_BIN + " --size=400000 --sound=none busy.y4m MASKED.MIX"},
        folder.path());
    ASSERT_EQ(masked.status, 0) << masked.err;
    struct stat info;
    ASSERT_EQ(stat((folder / "MASKED.MIX").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Without a limit the pictures are read and encoded once, their pieces
// held until the index is written: the file is the one the two passes
// under a limit that never binds write, sound and all, from standard input
// too, and nothing else is left in the folder.
TEST(Program, OnePassWithoutALimitWritesTheFileOfTwo)
{
    TempFolder folder;
    ProcessResult made =
        run_process({FFMPEG_BIN, "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=256x240:r=15:d=3", "-f", "lavfi", "-i",
                     "sine=f=440:r=44100:d=3", "-pix_fmt", "yuv420p", "-c:v", "ffv1", "-c:a", "flac", "in.mkv"},
                    folder.path());
    ASSERT_EQ(made.status, 0) << made.err;
    // Each run in a folder of its own, as the header holds the name.
    const auto run_in = [&](const std::string& dir, const std::string& options) {
        ProcessResult run = run_process(
            {"sh", "-c",
             "mkdir " + dir + " && cd " + dir + " && cat ../in.mkv | " + MIXENCODE_BIN + " " + options + " - OUT.MIX"},
            folder.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(list_folder(folder / dir), std::vector<std::string>{"OUT.MIX"});
        return read_file(folder / (dir + "/OUT.MIX"));
    };
    for (const std::string sound : {"mono", "stereo"}) {
        SCOPED_TRACE(sound);
        // The limit of 100000000 bytes is far above what three seconds at 15 frames need, so it
        // asks for the two-pass way without changing the result. The fixed scale keeps quantisers
        // equal in all three runs.
        const std::vector<unsigned char> two = run_in("two-" + sound, "--scale=3 --size=100000000 --sound=" + sound);
        // Without this check, runs that all gave nothing would count as equal.
        ASSERT_FALSE(two.empty());
        EXPECT_EQ(run_in("one-" + sound, "--scale=3 --sound=" + sound), two);
        EXPECT_EQ(run_in("threads-" + sound, "--scale=3 --threads=3 --sound=" + sound), two);
    }
}

// Which base tables each picture's first strip sends: to a budget that
// gives a grainy picture many bytes, the fine ones, in a file mixinfo
// passes and mixdecode decodes cleanly; at a fixed scale, the common ones.
TEST(Program, ManyBytesSendTheFineTablesAFixedScaleTheCommonOnes)
{
    TempFolder folder;
    // The noise filter's t flag changes the grain with each picture, which keeps all 8 of them
    // costly.
    ProcessResult made =
        run_process({FFMPEG_BIN, "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=256x240:r=30,noise=alls=12:allf=t",
                     "-frames:v", "8", "-pix_fmt", "yuv420p", "-strict", "-1", "-f", "yuv4mpegpipe", "grain.y4m"},
                    folder.path());
    ASSERT_EQ(made.status, 0) << made.err;
    // --size=200000 leaves about 25000 bytes for each of the 8 pictures, enough to make the fine
    // tables worthwhile; --scale=4 sets no budget at all.
    const struct {
        const char* option;
        const uint8_t* tables;
    } cases[] = {{"--size=200000", FINE_BASE_TABLES}, {"--scale=4", COMMON_BASE_TABLES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        ProcessResult run = encode(folder, {c.option, "--sound=none", "grain.y4m", "NEW.MIX"});
        ASSERT_EQ(run.status, 0) << run.err;
        expect_valid_and_clean(folder, "NEW.MIX");
        const std::vector<Frame> frames = frames_of(folder / "NEW.MIX");
        ASSERT_EQ(frames.size(), 8u);
        for (const Frame& f : frames) {
            // Makes sure that the strip header and both tables are there before memcmp reads them
            // from the start of the frame.
            ASSERT_GE(f.video.size(), static_cast<size_t>(STRIP_HEADER_SIZE + 2 * QUANT_TABLE_BYTES));
            EXPECT_EQ(f.video[1], STRIP_DCT_TABLES);
            EXPECT_EQ(memcmp(f.video.data() + STRIP_HEADER_SIZE, c.tables, 2 * QUANT_TABLE_BYTES), 0);
        }
    }
}

TEST(Program, HelpAndVersion)
{
    TempFolder folder;
    ProcessResult help = encode(folder, {"--help"});
    EXPECT_EQ(help.status, 0);
    // Position 0 means that the output begins with this line; the rest of the help may change
    // freely.
    EXPECT_EQ(help.out.rfind("usage: mixencode [options] INPUT NEW.MIX\n", 0), 0u);
    ProcessResult version = encode(folder, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("mixencode (tammix) ", 0), 0u);
    // 16 is the first value above the range. Neither a nor b exists, so the message about the
    // scale shows that options are checked before the input is opened.
    ProcessResult wrong = encode(folder, {"--scale=16", "a", "b"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("--scale needs a scale from 0 to 15"), std::string::npos) << wrong.err;
}

}  // namespace
