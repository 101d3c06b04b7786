// SPDX-License-Identifier: GPL-3.0-or-later
// mixencode's pictures from exports of every range, matrix and shape, as
// ffmpeg writes them: a real photograph keeps its colours whatever range
// it was exported in, and a picture of another shape than the console's
// screen is boxed between black bars, never squeezed.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "process.h"

namespace {

const char PHOTO[] = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";

ProcessResult run_ffmpeg(const TempFolder& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), {FFMPEG_BIN, "-v", "error", "-nostdin", "-y"});
    return run_process(args, folder.path());
}

// The first picture of a MIX file, as mixdecode's Y4M gives it: Y, then U
// and V.
std::vector<uint8_t> first_picture(const TempFolder& folder, const std::string& mix)
{
    ProcessResult dec = run_process({MIXDECODE_BIN, mix, "--frames=1-1", "--y4m=out.y4m"}, folder.path());
    EXPECT_EQ(dec.status, 0) << dec.err;
    const std::vector<unsigned char> y4m = read_file(folder / "out.y4m");
    const size_t header = std::string(y4m.begin(), y4m.begin() + 100).find('\n') + 1 + 6;
    if (y4m.size() < header + 256 * 240 * 3 / 2)
        return {};
    return std::vector<uint8_t>(y4m.begin() + header, y4m.begin() + header + 256 * 240 * 3 / 2);
}

struct Stats {
    double mean = 0, deviation = 0;
};

Stats stats_of(const uint8_t* samples, size_t count)
{
    Stats s;
    for (size_t i = 0; i < count; i++)
        s.mean += samples[i];
    s.mean /= count;
    for (size_t i = 0; i < count; i++)
        s.deviation += (samples[i] - s.mean) * (samples[i] - s.mean);
    s.deviation = sqrt(s.deviation / count);
    return s;
}

struct ColourCase {
    const char* name;
    std::vector<std::string> ffmpeg;  // after the photograph's input
    const char* file;
    const char* told;  // in the line on standard error; empty: nothing said
};

// Every export of the photograph comes out as the full-range one does:
// contrast within 2%, mean within a level, for Y, U and V.
TEST(Colour, AnExportKeepsItsColoursInEveryRange)
{
    TempFolder folder;
    ProcessResult photo = run_ffmpeg(folder, {"-i", PHOTO, "-vf", "scale=256:240", "photo.png"});
    ASSERT_EQ(photo.status, 0) << photo.err;
    const std::vector<std::string> still = {"-loop", "1", "-i", "photo.png", "-t", "0.2", "-r", "15"};
    const ColourCase cases[] = {
        {"full range",
         {"-vf", "scale=out_range=pc", "-pix_fmt", "yuv420p", "-color_range", "pc", "-c:v", "ffv1"},
         "pc.mkv",
         ""},
        {"limited range",
         {"-vf", "scale=out_range=tv", "-pix_fmt", "yuv420p", "-color_range", "tv", "-c:v", "ffv1"},
         "tv.mkv",
         "pictures of 256x240 yuv420p (limited range, BT.601) made 256x240 full-range 4:2:0\n"},
        {"untagged",
         {"-vf", "scale=out_range=tv", "-pix_fmt", "yuv420p", "-c:v", "rawvideo", "-f", "nut"},
         "untagged.nut",
         "pictures of 256x240 yuv420p (untagged, read as limited range, BT.601) made 256x240 full-range 4:2:0\n"},
        {"JPEG format", {"-pix_fmt", "yuvj420p", "-c:v", "mjpeg", "-q:v", "1"}, "jpeg.avi", ""},
        {"H.264 limited range",
         {"-vf", "scale=out_range=tv", "-pix_fmt", "yuv420p", "-color_range", "tv", "-c:v", "libx264", "-qp", "0"},
         "tv.mp4",
         "pictures of 256x240 yuv420p (untagged, read as limited range, BT.601) made 256x240 full-range 4:2:0\n"},
        {"BT.709 at 640x480",
         {"-vf", "scale=640:480:out_color_matrix=bt709:out_range=tv,setsar=32/35", "-pix_fmt", "yuv420p", "-colorspace",
          "bt709", "-color_range", "tv", "-c:v", "ffv1"},
         "hd.mkv",
         "pictures of 640x480 yuv420p (limited range, BT.709) made 256x240 full-range 4:2:0\n"},
    };
    std::vector<Stats> reference;
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = still;
        args.insert(args.end(), c.ffmpeg.begin(), c.ffmpeg.end());
        args.push_back(c.file);
        ProcessResult made = run_ffmpeg(folder, args);
        ASSERT_EQ(made.status, 0) << made.err;
        ProcessResult run =
            run_process({MIXENCODE_BIN, "--sound=none", "--fps=15", "--height=240", c.file, "OUT.MIX"}, folder.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string told = *c.told ? "mixencode: " + std::string(c.file) + ": " + c.told : "";
        EXPECT_EQ(run.err, told);
        const std::vector<uint8_t> picture = first_picture(folder, "OUT.MIX");
        ASSERT_FALSE(picture.empty());
        const size_t luma = 256 * 240, chroma = luma / 4;
        const Stats planes[3] = {stats_of(picture.data(), luma), stats_of(picture.data() + luma, chroma),
                                 stats_of(picture.data() + luma + chroma, chroma)};
        if (reference.empty())
            reference.assign(planes, planes + 3);
        for (int p = 0; p < 3; p++) {
            SCOPED_TRACE("plane " + std::to_string(p));
            EXPECT_NEAR(planes[p].mean, reference[p].mean, 1.0);
            EXPECT_NEAR(planes[p].deviation / reference[p].deviation, 1.0, 0.02);
        }
    }
}

struct ShapeCase {
    const char* name;
    const char* size_and_aspect;  // ffmpeg's scale and setsar
    int x, y, width, height;      // the picture's box in 256 x 240
    std::string told;             // the end of the line on standard error
};

// A white picture of each shape: white in its box, black in the bars.
TEST(Shape, AnotherShapeIsBoxedBetweenBlackBars)
{
    TempFolder folder;
    const std::string screen = " (the console's pixels are 8:7, its 256x240 screen 1.22:1)\n";
    const ShapeCase cases[] = {
        {"16:9", "1280:720,setsar=1", 0, 38, 256, 164,
         ", letterboxed: 1.78:1 in 256x164 between black bars above and below" + screen},
        {"4:3", "320:240,setsar=1", 0, 10, 256, 220,
         ", letterboxed: 1.33:1 in 256x220 between black bars above and below" + screen},
        {"square", "240:240,setsar=1", 24, 0, 210, 240,
         ", pillarboxed: 1.00:1 in 210x240 between black bars left and right" + screen},
        {"the console's shape", "640:480,setsar=32/35", 0, 0, 256, 240, "\n"},
        // The console's own size is its own pixels, whatever it says.
        {"the console's size", "256:240,setsar=1", 0, 0, 256, 240, ""},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessResult made = run_ffmpeg(folder, {"-f", "lavfi", "-i", "color=white:s=64x64:r=15:d=0.2", "-vf",
                                                 std::string("scale=") + c.size_and_aspect, "-pix_fmt", "yuv420p",
                                                 "-color_range", "tv", "-c:v", "ffv1", "in.mkv"});
        ASSERT_EQ(made.status, 0) << made.err;
        ProcessResult run = run_process(
            {MIXENCODE_BIN, "--sound=none", "--fps=15", "--height=240", "in.mkv", "OUT.MIX"}, folder.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string end = c.told;
        EXPECT_EQ(run.err.substr(run.err.size() - std::min(end.size(), run.err.size())), end) << run.err;
        const std::vector<uint8_t> picture = first_picture(folder, "OUT.MIX");
        ASSERT_FALSE(picture.empty());
        int wrong = 0;
        for (int row = 0; row < 240; row++) {
            for (int x = 0; x < 256; x++) {
                // A line or column either side of an edge may be between.
                const bool inside = x >= c.x + 1 && x < c.x + c.width - 1 && row >= c.y + 1 && row < c.y + c.height - 1;
                const bool outside =
                    x < c.x - 1 || x >= c.x + c.width + 1 || row < c.y - 1 || row >= c.y + c.height + 1;
                const int y = picture[row * 256 + x];
                if ((inside && y < 235) || (outside && y > 20))
                    wrong++;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
