// SPDX-License-Identifier: GPL-3.0-or-later
// mixdecode as a user runs it: test movies made by tammix-mixenc, converted
// by the real tammix, decoded, and the outputs read by ffprobe, ffmpeg and
// libpng, programs nobody here wrote.
#include <gtest/gtest.h>

#include <math.h>
#include <png.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "test_content.h"

namespace {

struct Movie {
    int frames;
    int strips;
    const char* sound;  // mixenc's --sound
    int audio;          // bytes a frame, both channels
    int code;           // tammix's sampling-rate code
    int fps;
};

// Makes OUT.MIX in folder from a test movie through tammix.
void make_mix(const TempFolder& folder, const Movie& m, std::vector<std::string> extra = {})
{
    std::vector<std::string> args = {MIXENC_BIN,
                                     "--frames=" + std::to_string(m.frames),
                                     "--strips=" + std::to_string(m.strips),
                                     std::string("--sound=") + m.sound,
                                     "--audio=" + std::to_string(m.audio),
                                     "movie.iso"};
    args.insert(args.end() - 1, extra.begin(), extra.end());
    ProcessResult enc = run_process(args, folder.path());
    ASSERT_EQ(enc.status, 0) << enc.err;
    ProcessResult conv = run_process({TAMMIX_BIN, "--cdrom=movie.iso", "OUT.MIX", "0", std::to_string(m.frames),
                                      std::to_string(m.fps), std::to_string(m.code)},
                                     folder.path());
    ASSERT_EQ(conv.status, 0) << conv.out << conv.err;
}

ProcessResult decode(const TempFolder& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), MIXDECODE_BIN);
    return run_process(args, folder.path());
}

// ffprobe's key=value lines for one stream of a file.
std::map<std::string, std::string> probe(const TempFolder& folder, const std::string& file, const std::string& entries)
{
    ProcessResult p = run_process({FFPROBE_BIN, "-v", "error", "-count_frames", "-select_streams", "0", "-show_entries",
                                   "stream=" + entries, "-of", "default=noprint_wrappers=1", file},
                                  folder.path());
    std::map<std::string, std::string> values;
    std::istringstream lines(p.out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            values[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    EXPECT_EQ(p.status, 0) << p.err;
    return values;
}

struct PngSize {
    bool ok = false;
    unsigned width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// libpng's own reader.
PngSize read_png(const std::string& path)
{
    PngSize s;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return s;
    }
    image.format = PNG_FORMAT_RGB;
    s.rgb.resize(PNG_IMAGE_SIZE(image));
    s.ok = png_image_finish_read(&image, nullptr, s.rgb.data(), 0, nullptr) != 0;
    s.width = image.width;
    s.height = image.height;
    return s;
}

double luma_psnr(const std::vector<uint8_t>& y4m, size_t header, int frame, int strips)
{
    const size_t luma = 256u * 16 * strips;
    const size_t frame_bytes = 6 + luma * 3 / 2;
    const uint8_t* y = y4m.data() + header + (frame - 1) * frame_bytes + 6;
    const Picture original = test_picture(static_cast<uint32_t>(frame), strips);
    double sum = 0;
    for (size_t i = 0; i < luma; i++) {
        sum += (y[i] - original.y[i]) * (y[i] - original.y[i]);
    }
    return 10 * log10(255.0 * 255.0 / (sum / luma));
}

class WholeMovie : public ::testing::TestWithParam<Movie> {};

TEST_P(WholeMovie, OutputsAsTheHeaderSays)
{
    const Movie& m = GetParam();
    TempFolder folder;
    make_mix(folder, m);
    ProcessResult run =
        decode(folder, {"OUT.MIX", "--y4m=out.y4m", "--wav=out.wav", "--png=frames", "--sheet=sheet.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const int height = 16 * m.strips;
    std::map<std::string, std::string> video = probe(folder, "out.y4m", "width,height,r_frame_rate,nb_read_frames");
    EXPECT_EQ(video["width"], "256");
    EXPECT_EQ(video["height"], std::to_string(height));
    EXPECT_EQ(video["r_frame_rate"], std::to_string(m.fps) + "/1");
    EXPECT_EQ(video["nb_read_frames"], std::to_string(m.frames));

    const bool stereo = std::string(m.sound) == "stereo";
    std::map<std::string, std::string> sound = probe(folder, "out.wav", "sample_rate,channels,duration_ts");
    EXPECT_EQ(sound["sample_rate"], "15734");
    EXPECT_EQ(sound["channels"], stereo ? "2" : "1");
    // Two samples a byte of each channel's piece.
    EXPECT_EQ(sound["duration_ts"], std::to_string(m.frames * 2 * (stereo ? m.audio / 2 : m.audio)));

    // The pictures are the encoder's, within the coarse scale's loss.
    const std::vector<unsigned char> y4m = read_file(folder / "out.y4m");
    const size_t header = std::string(y4m.begin(), y4m.begin() + 100).find('\n') + 1;
    for (int f = 1; f <= m.frames; f++) {
        EXPECT_GE(luma_psnr(y4m, header, f, m.strips), 30) << "frame " << f;
    }

    for (int f = 1; f <= m.frames; f++) {
        char name[32];
        snprintf(name, sizeof name, "frames/FRAME%05d.PNG", f);
        PngSize png = read_png(folder / name);
        ASSERT_TRUE(png.ok) << name;
        EXPECT_EQ(png.width, 256u);
        EXPECT_EQ(png.height, static_cast<unsigned>(height));
    }
    EXPECT_EQ(list_folder(folder / "frames").size(), static_cast<size_t>(m.frames));

    // The last frame's PNG is its Y4M planes through the JFIF matrix.
    const PngSize png = read_png(folder / ("frames/FRAME" + std::string(5 - std::to_string(m.frames).size(), '0') +
                                           std::to_string(m.frames) + ".PNG"));
    ASSERT_TRUE(png.ok);
    const size_t luma = 256u * height, frame_bytes = 6 + luma * 3 / 2;
    const uint8_t* planes = y4m.data() + header + (m.frames - 1) * frame_bytes + 6;
    int worst = 0;
    for (int row = 0; row < height; row++) {
        for (int x = 0; x < 256; x++) {
            const double yy = planes[row * 256 + x];
            const double cb = planes[luma + (row / 2) * 128 + x / 2] - 128.0;
            const double cr = planes[luma + luma / 4 + (row / 2) * 128 + x / 2] - 128.0;
            const double want[3] = {yy + 1.402 * cr, yy - 0.344136 * cb - 0.714136 * cr, yy + 1.772 * cb};
            for (int c = 0; c < 3; c++) {
                const int w = static_cast<int>(lround(want[c] < 0 ? 0 : (want[c] > 255 ? 255 : want[c])));
                worst = std::max(worst, abs(w - png.rgb[(row * 256 + x) * 3 + c]));
            }
        }
    }
    EXPECT_LE(worst, 1);
    PngSize sheet = read_png(folder / "sheet.png");
    ASSERT_TRUE(sheet.ok);
    EXPECT_GT(sheet.width, 256u);
}

INSTANTIATE_TEST_SUITE_P(Movies, WholeMovie,
                         ::testing::Values(Movie{12, 15, "mono", 526, 3, 15}, Movie{9, 14, "stereo", 1052, 11, 15}),
                         [](const ::testing::TestParamInfo<Movie>& info) { return std::string(info.param.sound); });

TEST(Program, FramesChooseEveryOutput)
{
    TempFolder folder;
    make_mix(folder, Movie{8, 15, "mono", 526, 3, 15});
    ProcessResult run = decode(folder, {"--frames=3-5", "--y4m=part.y4m", "--wav=part.wav", "--png=p", "OUT.MIX"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(probe(folder, "part.y4m", "nb_read_frames")["nb_read_frames"], "3");
    EXPECT_EQ(probe(folder, "part.wav", "duration_ts")["duration_ts"], std::to_string(3 * 2 * 526));
    EXPECT_EQ(list_folder(folder / "p"),
              (std::vector<std::string>{"FRAME00003.PNG", "FRAME00004.PNG", "FRAME00005.PNG"}));
    // Frame 4 of the part is frame 4 of the whole.
    ProcessResult all = decode(folder, {"--y4m=all.y4m", "OUT.MIX"});
    ASSERT_EQ(all.status, 0) << all.err;
    const std::vector<unsigned char> part = read_file(folder / "part.y4m"), whole = read_file(folder / "all.y4m");
    const size_t frame = 6 + 256 * 240 * 3 / 2;
    const size_t ph = part.size() - 3 * frame, wh = whole.size() - 8 * frame;
    EXPECT_TRUE(std::equal(part.begin() + ph, part.end(), whole.begin() + wh + 2 * frame));

    ProcessResult beyond = decode(folder, {"--frames=5-9", "--y4m=x.y4m", "OUT.MIX"});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_EQ(beyond.err, "mixdecode: --frames=5-9: the movie has 8 frames\n");
}

TEST(Program, TheReadmePipelineMakesAVideoFile)
{
    TempFolder folder;
    make_mix(folder, Movie{10, 15, "stereo", 1052, 11, 15});
    const std::string line = std::string(MIXDECODE_BIN) + " OUT.MIX --wav=MOVIE.wav && " + MIXDECODE_BIN +
                             " OUT.MIX --y4m=- | " + FFMPEG_BIN +
                             " -loglevel error -nostdin -i - -i MOVIE.wav MOVIE.mkv";
    ProcessResult run = run_process({"/bin/sh", "-c", line}, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    ProcessResult p =
        run_process({FFPROBE_BIN, "-v", "error", "-show_entries", "stream=codec_type,width,height,channels", "-of",
                     "default=noprint_wrappers=1", "MOVIE.mkv"},
                    folder.path());
    EXPECT_NE(p.out.find("codec_type=video\nwidth=256\nheight=240"), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("codec_type=audio\nchannels=2"), std::string::npos) << p.out;
}

// Luma of lines first .. first + count - 1 of a frame (from 1) of a Y4M file.
std::vector<unsigned char> y4m_lines(const std::vector<unsigned char>& y4m, int frame, int first, int count)
{
    const size_t header = std::string(y4m.begin(), y4m.begin() + 100).find('\n') + 1;
    const size_t frame_bytes = 6 + 256 * 240 * 3 / 2;
    const unsigned char* y = y4m.data() + header + (frame - 1) * frame_bytes + 6 + 256 * first;
    return std::vector<unsigned char>(y, y + 256 * count);
}

TEST(Program, PaletteStripsAreGreyAndSaidOnce)
{
    TempFolder folder;
    make_mix(folder, Movie{3, 15, "mono", 526, 3, 15}, {"--palette"});
    ProcessResult run = decode(folder, {"OUT.MIX", "--y4m=out.y4m", "--null-colour=128,128,128"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "mixdecode: frame 1: palette strips are shown as grey levels of their colour indices (the "
                       "palette is the game's)\n");
    const std::vector<unsigned char> y4m = read_file(folder / "out.y4m");
    for (int frame = 1; frame <= 3; frame++) {
        const std::vector<unsigned char> line = y4m_lines(y4m, frame, 15, 1);
        for (int x = 0; x < 256; x++) {
            ASSERT_EQ(line[x], x < 240 ? (x / 16 + 1) * 17 : 0) << x;
        }
    }
    EXPECT_EQ(probe(folder, "out.y4m", "nb_read_frames")["nb_read_frames"], "3");
}

// The byte offset of frame `frame`'s video piece (from 1) in a MIX file.
size_t video_offset(const std::vector<unsigned char>& mix, int frame)
{
    size_t offset = 2048u * (mix[40] | mix[41] << 8);
    for (size_t e = 52;; e += 4) {
        const unsigned size = mix[e] | mix[e + 1] << 8, kind = mix[e + 2] | mix[e + 3] << 8;
        if (kind == 3 && --frame == 0) {
            return offset;
        }
        if (kind != 4) {
            offset += size;
        }
    }
}

struct DamageCase {
    const char* name;
    size_t at;  // from the start of frame 2's video piece
    std::vector<unsigned char> bytes;
    const char* reason;
    int grey_first, grey_lines;  // the lines left grey
};

class Damage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damage, IsReportedAndDecodingGoesOn)
{
    const DamageCase& c = GetParam();
    TempFolder folder;
    make_mix(folder, Movie{4, 15, "mono", 526, 3, 15});
    std::vector<unsigned char> mix = read_file(folder / "OUT.MIX");
    const size_t at = video_offset(mix, 2) + c.at;
    std::copy(c.bytes.begin(), c.bytes.end(), mix.begin() + at);
    write_file(folder / "OUT.MIX", mix);
    ProcessResult run = decode(folder, {"OUT.MIX", "--y4m=out.y4m"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("mixdecode: frame 2: ") + c.reason + "\nmixdecode: 1 of 4 frames damaged\n");
    EXPECT_EQ(probe(folder, "out.y4m", "nb_read_frames")["nb_read_frames"], "4");
    const std::vector<unsigned char> y4m = read_file(folder / "out.y4m");
    EXPECT_EQ(y4m_lines(y4m, 2, c.grey_first, c.grey_lines), std::vector<unsigned char>(256 * c.grey_lines, 128));
    // The frames around it are whole.
    EXPECT_NE(y4m_lines(y4m, 1, c.grey_first, c.grey_lines), std::vector<unsigned char>(256 * c.grey_lines, 128));
    EXPECT_NE(y4m_lines(y4m, 3, c.grey_first, c.grey_lines), std::vector<unsigned char>(256 * c.grey_lines, 128));
}

INSTANTIATE_TEST_SUITE_P(Chunks, Damage,
                         ::testing::Values(
                             // An FF that is no stuffing: the strip is grey, the next one found.
                             DamageCase{"stuffing",
                                        140,
                                        {0xFF, 0x12},
                                        "strip 1 (byte 0): byte FF at 140 is followed by 12, not the stuffing byte 00",
                                        0,
                                        16},
                             // The first two headers gone: the picture ends two strips early.
                             DamageCase{"lost_headers", 0, std::vector<unsigned char>(400, 0x55),
                                        "13 of its 15 strips found: no strip header after byte 5215", 208, 32}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(Program, AnInvalidFileIsRefusedWithMixinfosReason)
{
    TempFolder folder;
    make_mix(folder, Movie{2, 15, "mono", 526, 3, 15});
    std::vector<unsigned char> mix = read_file(folder / "OUT.MIX");
    mix[36] = 1;
    write_file(folder / "OUT.MIX", mix);
    ProcessResult run = decode(folder, {"OUT.MIX", "--y4m=out.y4m"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "mixdecode: OUT.MIX: not a valid MIX file: reserved byte 36 is 0x01, must be 0\n");
    EXPECT_EQ(list_folder(folder.path()), (std::vector<std::string>{"OUT.MIX", "movie.iso"}));
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class Usage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(Usage, IsRefusedWithOneLine)
{
    TempFolder folder;
    ProcessResult run = decode(folder, GetParam().args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("mixdecode: ") + GetParam().message + "\nusage: mixdecode [options] MOVIE.MIX\n");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Usage,
    ::testing::Values(
        UsageCase{"no_file", {}, "no MIX file given"},
        UsageCase{"two_files", {"a.mix", "b.mix"}, "more than one MIX file given"},
        UsageCase{
            "frames", {"--frames=4-2", "a.mix"}, "--frames needs A-B, two frame numbers from 1 with A <= B, not '4-2'"},
        UsageCase{"colour",
                  {"--null-colour=1,2", "a.mix"},
                  "--null-colour needs Y,U,V, three numbers from 0 to 255, not '1,2'"},
        UsageCase{"both_stdout", {"--y4m=-", "--wav=-", "a.mix"}, "--y4m and --wav cannot both go to standard output"},
        UsageCase{"unknown", {"--mp4=x", "a.mix"}, "unknown option '--mp4=x'"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

}  // namespace
