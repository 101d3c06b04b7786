// SPDX-License-Identifier: GPL-3.0-or-later
// mixdecode as a user runs it: test movies made by tammix-mixenc, converted
// by the real tammix, decoded, and the outputs read by ffprobe, ffmpeg and
// libpng, programs nobody here wrote.
#include <gtest/gtest.h>

#include <math.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "sheet/movie_sheet.h"
#include "test_content.h"
#include "text_lines.h"

namespace {

// Runs the command-line programs as child processes in a temporary folder and judges them by exit
// status, exact error text and the files they leave. Most tests start with make_mix, which has the
// encoder write movie.iso and tammix turn it into OUT.MIX, then call decode and read the outputs
// back with ffprobe, ffmpeg, libpng or plain byte offsets. Tests of damage patch OUT.MIX between
// those two steps, at places found by video_offset. The parameterised suites run one body over a
// table of cases. Messages are compared whole, so a change of wording in the program has to be
// made here too.
struct Movie {
    int frames;
    // A strip is 16 lines high, so 15 strips make a picture of 240 lines and 14 one of 224.
    int strips;
    const char* sound;  // mixenc's --sound
    int audio;          // bytes a frame, both channels
    int code;           // tammix's sampling-rate code
    // The rate has to suit the sound if both are to last equally long: 526 bytes a channel are
    // 1052 samples a frame, and 15734 / 1052 is about 15.
    int fps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Movie;
// without it a failing case would be printed as raw bytes.
void PrintTo(const Movie& c, std::ostream* os)
{
    *os << c.sound;
}

// Makes OUT.MIX in folder from a test movie through tammix.
void make_mix(const TempFolder& folder, const Movie& m, std::vector<std::string> extra = {})
{
    std::vector<std::string> args = {MIXENC_BIN,
                                     "--frames=" + std::to_string(m.frames),
                                     "--strips=" + std::to_string(m.strips),
                                     std::string("--sound=") + m.sound,
                                     "--audio=" + std::to_string(m.audio),
                                     "movie.iso"};
    // Extra options go in before the last element, so that the output name movie.iso stays the
    // last argument.
    args.insert(args.end() - 1, extra.begin(), extra.end());
    ProcessResult enc = run_process(args, folder.path());
    // A fatal assertion needs a function that returns void, which is why make_mix hands nothing
    // back. When it fails it leaves make_mix, not the test that called it.
    ASSERT_EQ(enc.status, 0) << enc.err;
    // The frame rate comes before the sampling-rate code on the command line, the reverse of their
    // order in Movie.
    ProcessResult conv = run_process({TAMMIX_BIN, "--cdrom=movie.iso", "OUT.MIX", "0", std::to_string(m.frames),
                                      std::to_string(m.fps), std::to_string(m.code)},
                                     folder.path());
    ASSERT_EQ(conv.status, 0) << conv.out << conv.err;
}

// Runs mixdecode with the folder as its working directory, so tests can use plain relative names.
// The status is left to the caller to check, because many tests expect a failure.
ProcessResult decode(const TempFolder& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), MIXDECODE_BIN);
    return run_process(args, folder.path());
}

// ffprobe's key=value lines for one stream of a file.
std::map<std::string, std::string> probe(const TempFolder& folder, const std::string& file, const std::string& entries)
{
    // Counting frames makes ffprobe decode the stream, which is what fills in nb_read_frames.
    // Stream 0 is the one asked about, so the sound of a file that also has video needs a call of
    // its own.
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
    // This cannot be an ASSERT, since the function returns a value. After a failure the map may
    // lack keys; operator[] then gives an empty string and the caller's comparison fails without a
    // crash.
    EXPECT_EQ(p.status, 0) << p.err;
    return values;
}

// What read_png hands back. ok stays false if libpng fails at either step, so callers check it
// before they index rgb, which holds three bytes a pixel, row after row.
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
    // libpng's simplified reader requires the structure zeroed and its version set before the
    // first call.
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return s;
    }
    // The format has to be set between the two calls: the first fills in the file's own, and
    // overwriting it asks for conversion to RGB. PNG_IMAGE_SIZE on the next line depends on it as
    // well.
    image.format = PNG_FORMAT_RGB;
    s.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without padding, which the index (row * 256 + x) * 3 used on
    // the pixels relies on.
    s.ok = png_image_finish_read(&image, nullptr, s.rgb.data(), 0, nullptr) != 0;
    s.width = image.width;
    s.height = image.height;
    return s;
}

// Gives the peak signal-to-noise ratio, in decibels, of one decoded frame against the test picture
// of the same number. frame counts from 1, and header is the length of the Y4M header line with
// its newline. Identical planes give infinity, which passes a lower bound.
double luma_psnr(const std::vector<uint8_t>& y4m, size_t header, int frame, int strips)
{
    const size_t luma = 256u * 16 * strips;
    // Each frame is the 6 bytes "FRAME\n", the luma, and two chroma planes of a quarter of its
    // size. With 15 strips that is 6 + 61440 * 3 / 2 = 92166 bytes.
    const size_t frame_bytes = 6 + luma * 3 / 2;
    const uint8_t* y = y4m.data() + header + (frame - 1) * frame_bytes + 6;
    const Picture original = test_picture(static_cast<uint32_t>(frame), strips);
    double sum = 0;
    for (size_t i = 0; i < luma; i++) {
        sum += (y[i] - original.y[i]) * (y[i] - original.y[i]);
    }
    return 10 * log10(255.0 * 255.0 / (sum / static_cast<double>(luma)));
}

class WholeMovie : public ::testing::TestWithParam<Movie> {};

// A single run writes all four kinds of output, so they are also tested side by side; each is then
// read by a program or library other than mixdecode.
TEST_P(WholeMovie, OutputsAsTheHeaderSays)
{
    const Movie& m = GetParam();
    TempFolder folder;
    make_mix(folder, m);
    ProcessResult run =
        decode(folder, {"OUT.MIX", "--y4m=out.y4m", "--wav=out.wav", "--png=frames", "--sheet=sheet.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    // A sound movie must give no message at all, so a new notice on standard error would fail
    // here.
    EXPECT_EQ(run.err, "");

    const int height = 16 * m.strips;
    std::map<std::string, std::string> video = probe(folder, "out.y4m", "width,height,r_frame_rate,nb_read_frames");
    EXPECT_EQ(video["width"], "256");
    EXPECT_EQ(video["height"], std::to_string(height));
    EXPECT_EQ(video["r_frame_rate"], std::to_string(m.fps) + "/1");
    EXPECT_EQ(video["nb_read_frames"], std::to_string(m.frames));

    // duration_ts counts samples per channel, so stereo halves the bytes of a frame first. Mono
    // gives 12 * 2 * 526 = 12624, and stereo 9 * 2 * 526 = 9468.
    const bool stereo = std::string(m.sound) == "stereo";
    std::map<std::string, std::string> sound = probe(folder, "out.wav", "sample_rate,channels,duration_ts");
    EXPECT_EQ(sound["sample_rate"], "15734");
    EXPECT_EQ(sound["channels"], stereo ? "2" : "1");
    // Two samples a byte of each channel's piece.
    EXPECT_EQ(sound["duration_ts"], std::to_string(m.frames * 2 * (stereo ? m.audio / 2 : m.audio)));

    // The pictures are the encoder's, within the coarse scale's loss.
    const std::vector<unsigned char> y4m = read_file(folder / "out.y4m");
    // The header is one line of text whose length varies with its fields, so the first newline
    // marks where the frames begin.
    const size_t header = std::string(y4m.begin(), y4m.begin() + 100).find('\n') + 1;
    for (int f = 1; f <= m.frames; f++) {
        // 30 dB allows a mean squared error of about 65, or roughly 8 levels of 255 at a typical
        // pixel.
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
    // The count catches surplus files, which the loop over the expected names would not notice.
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
            // Chroma has half the resolution both ways, so four pixels share a sample: row 3, x 5
            // reads index 1 * 128 + 2 = 130. The second chroma plane starts a quarter of the luma
            // size after the first.
            const double cb = planes[luma + (row / 2) * 128 + x / 2] - 128.0;
            const double cr = planes[luma + luma / 4 + (row / 2) * 128 + x / 2] - 128.0;
            const double want[3] = {yy + 1.402 * cr, yy - 0.344136 * cb - 0.714136 * cr, yy + 1.772 * cb};
            for (int c = 0; c < 3; c++) {
                // Strong colours leave the range of a byte and must be clamped before the
                // comparison: luma 250 with cr 20 gives a red of 278.04, which the PNG can hold
                // only as 255.
                const int w = static_cast<int>(lround(want[c] < 0 ? 0 : (want[c] > 255 ? 255 : want[c])));
                worst = std::max(worst, abs(w - png.rgb[(row * 256 + x) * 3 + c]));
            }
        }
    }
    // One level of difference is accepted, which leaves room for a converter that rounds
    // differently from this floating-point formula.
    EXPECT_LE(worst, 1);
    PngSize sheet = read_png(folder / "sheet.png");
    ASSERT_TRUE(sheet.ok);
    EXPECT_GT(sheet.width, 256u);
}

// The two movies differ in height, channels and length, so a fixed 240 lines or a single channel
// would fail one of them. The sound becomes the test's name, and names must be unique, so a second
// mono movie needs another naming rule.
INSTANTIATE_TEST_SUITE_P(Movies, WholeMovie,
                         ::testing::Values(Movie{12, 15, "mono", 526, 3, 15}, Movie{9, 14, "stereo", 1052, 11, 15}),
                         [](const ::testing::TestParamInfo<Movie>& info) { return std::string(info.param.sound); });

// The sheet a program draws in its own process (tammix's index) is the
// one mixdecode draws, pixel for pixel, with the same title.
TEST(Program, TheSheetInProcessIsMixdecodes)
{
    TempFolder folder;
    make_mix(folder, Movie{12, 14, "stereo", 1052, 11, 15});
    const std::string title = "Game (Japan) (Disc 1)  OUT.MIX  block 0";
    ProcessResult run = decode(folder, {"OUT.MIX", "--sheet=drawn.png", "--title=" + title});
    ASSERT_EQ(run.status, 0) << run.err;
    MovieSheetFacts facts;
    std::string why;
    ASSERT_TRUE(movie_sheet_write(folder / "OUT.MIX", folder / "in_process.png", title, facts, why)) << why;
    EXPECT_EQ(facts.frames, 12u);
    EXPECT_EQ(facts.fps, 15u);
    EXPECT_EQ(facts.damaged_frames, 0u);
    const std::vector<unsigned char> drawn = read_file(folder / "drawn.png");
    // read_file gives an empty result for a file that is not there, as the check on bad.png below
    // uses, so two missing sheets would compare equal without this line.
    EXPECT_FALSE(drawn.empty());
    EXPECT_TRUE(drawn == read_file(folder / "in_process.png"));
    // A file that is no MIX file is refused with the reader's reason.
    write_text(folder / "BAD.MIX", "not a movie");
    EXPECT_FALSE(movie_sheet_write(folder / "BAD.MIX", folder / "bad.png", title, facts, why));
    EXPECT_NE(why.find("BAD.MIX: "), std::string::npos) << why;
    EXPECT_TRUE(read_file(folder / "bad.png").empty());
}

// The range includes both ends and keeps the movie's own numbering: 3-5 gives three pictures, 3 *
// 2 * 526 = 3156 samples, and PNG names that start at 3 and not at 1.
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
    // The frames have a fixed size and end the file, so taking them off its length leaves the
    // length of the header, with no need to parse it.
    const size_t ph = part.size() - 3 * frame, wh = whole.size() - 8 * frame;
    // Skipping two frames of the whole movie lands on its frame 3. The comparison runs to the end
    // of the part and so covers frames 3, 4 and 5, markers included.
    EXPECT_TRUE(std::equal(part.begin() + ph, part.end(), whole.begin() + wh + 2 * frame));

    // A range that begins inside the movie and ends beyond it is refused, not shortened to the
    // frames there are.
    ProcessResult beyond = decode(folder, {"--frames=5-9", "--y4m=x.y4m", "OUT.MIX"});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_EQ(beyond.err, "mixdecode: --frames=5-9: the movie has 8 frames\n");
}

TEST(Program, TheReadmePipelineMakesAVideoFile)
{
    TempFolder folder;
    make_mix(folder, Movie{10, 15, "stereo", 1052, 11, 15});
    // The WAV has to be finished before ffmpeg opens it as its second input, hence the && before
    // the pipeline. The option -nostdin stops ffmpeg from taking commands from standard input,
    // where the pictures arrive.
    const std::string line = std::string(MIXDECODE_BIN) + " OUT.MIX --wav=MOVIE.wav && " + MIXDECODE_BIN +
                             " OUT.MIX --y4m=- | " + FFMPEG_BIN +
                             " -loglevel error -nostdin -i - -i MOVIE.wav MOVIE.mkv";
    ProcessResult run = run_process({"/bin/sh", "-c", line}, folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    ProcessResult p =
        run_process({FFPROBE_BIN, "-v", "error", "-show_entries", "stream=codec_type,width,height,channels", "-of",
                     "default=noprint_wrappers=1", "MOVIE.mkv"},
                    folder.path());
    // ffprobe prints fields in its own order, not in the order they were asked for, and these
    // searches for adjacent lines depend on that.
    EXPECT_NE(p.out.find("codec_type=video\nwidth=256\nheight=240"), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("codec_type=audio\nchannels=2"), std::string::npos) << p.out;
}

// One stream of a file decoded by ffmpeg: the frames' checksums of its
// pictures, or its samples as 16-bit PCM.
std::string decoded(const TempFolder& folder, const std::string& file, bool pictures)
{
    // framemd5 writes a line per picture with its timestamps as well as its checksum, so comparing
    // two results compares timing along with pixels.
    ProcessResult p = run_process({FFMPEG_BIN, "-v", "error", "-nostdin", "-i", file, "-map", pictures ? "0:v" : "0:a",
                                   "-f", pictures ? "framemd5" : "s16le", "-"},
                                  folder.path());
    EXPECT_EQ(p.status, 0) << p.err;
    if (!pictures)
        return p.out;
    // The checksum lines without the header, which names the file.
    std::string sums;
    for (const std::string& line : split_lines(p.out)) {
        if (!line.empty() && line[0] != '#')
            sums += line + "\n";
    }
    return sums;
}

// The Matroska file, to a file or a pipe, holds the very pixels of the Y4M
// and samples of the WAV; the MP4 plays for the movie's length. Both give
// the console's pixel aspect.
TEST(Video, MatroskaIsTheY4mAndTheWavAndMp4PlaysAsLong)
{
    // 15 frames at 15 fps last exactly one second, the length the MP4 checks below expect.
    const Movie m{15, 15, "stereo", 1052, 11, 15};
    TempFolder folder;
    make_mix(folder, m);
    ProcessResult run = decode(folder, {"OUT.MIX", "--y4m=out.y4m", "--wav=out.wav", "--video=out.mkv"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // With "-" the video goes to standard output; the shell puts it in a file so that ffmpeg and
    // ffprobe can open it by name.
    ProcessResult piped =
        run_process({"/bin/sh", "-c", std::string(MIXDECODE_BIN) + " OUT.MIX --video=- > piped.mkv"}, folder.path());
    ASSERT_EQ(piped.status, 0) << piped.err;
    ProcessResult mp4 = decode(folder, {"OUT.MIX", "--video=out.mp4"});
    ASSERT_EQ(mp4.status, 0) << mp4.err;

    const std::string pixels = decoded(folder, "out.y4m", true), sound = decoded(folder, "out.wav", false);
    // A checksum line for each frame shows that there is something to compare before the Matroska
    // files are held against it.
    EXPECT_EQ(split_lines(pixels).size(), static_cast<size_t>(m.frames));
    for (const char* file : {"out.mkv", "piped.mkv"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(decoded(folder, file, true), pixels);
        EXPECT_TRUE(decoded(folder, file, false) == sound);
        std::map<std::string, std::string> v = probe(folder, file, "codec_name,sample_aspect_ratio,color_range");
        // FFV1 is lossless, which is why equal checksums can be asked of the Matroska files. The
        // MP4 is H.264, so just its properties and lengths are checked.
        EXPECT_EQ(v["codec_name"], "ffv1");
        EXPECT_EQ(v["sample_aspect_ratio"], "8:7");
        // "pc" is the full range from 0 to 255, the same as the Y4M's samples, while the MP4 below
        // has to be marked "tv", the limited range.
        EXPECT_EQ(v["color_range"], "pc");
    }
    std::map<std::string, std::string> v =
        probe(folder, "out.mp4", "codec_name,sample_aspect_ratio,nb_read_frames,duration,color_range");
    EXPECT_EQ(v["codec_name"], "h264");
    EXPECT_EQ(v["sample_aspect_ratio"], "8:7");
    EXPECT_EQ(v["nb_read_frames"], std::to_string(m.frames));
    EXPECT_NEAR(atof(v["duration"].c_str()), 1.0, 1e-6);
    EXPECT_EQ(v["color_range"], "tv");
    ProcessResult a =
        run_process({FFPROBE_BIN, "-v", "error", "-select_streams", "a", "-show_entries",
                     "stream=codec_name,channels,duration", "-of", "default=noprint_wrappers=1", "out.mp4"},
                    folder.path());
    EXPECT_NE(a.out.find("codec_name=aac\nchannels=2\n"), std::string::npos) << a.out;
    // ffprobe's answer is searched as text here, and the 9 added below skips the characters of
    // "duration=".
    const size_t at = a.out.find("duration=");
    ASSERT_NE(at, std::string::npos);
    // The sound is a little longer than the pictures: 15 * 1052 = 15780 samples at 15734 Hz last
    // 1.003 s, so its tolerance is wider than that of the video.
    EXPECT_NEAR(atof(a.out.c_str() + at + 9), 1.0, 0.01);
    // The Y4M says the same pixel aspect.
    const std::vector<unsigned char> y4m = read_file(folder / "out.y4m");
    EXPECT_NE(std::string(y4m.begin(), y4m.begin() + 60).find(" A8:7 "), std::string::npos);
}

// A video file that cannot be written to its end is not left under its
// name, and the line gives the library's reason.
TEST(Video, AFailedFileIsNotLeft)
{
    TempFolder folder;
    make_mix(folder, Movie{8, 15, "mono", 526, 3, 15});
    for (const char* name : {"out.mkv", "out.mp4"}) {
        SCOPED_TRACE(name);
        // Going over the file size limit normally kills a process with SIGXFSZ. Ignoring the
        // signal, which the child inherits, makes the write fail with "File too large" instead, so
        // the program can report it and clean up. The limit of 20 blocks of 512 bytes is 10240
        // bytes.
        const std::string line =
            std::string("trap '' XFSZ; ulimit -f 20; ") + MIXDECODE_BIN + " --video=" + name + " OUT.MIX";
        ProcessResult run = run_process({"/bin/sh", "-c", line}, folder.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("mixdecode: ") + name + ": cannot write: File too large\n");
        // The whole listing is compared, so a partial file left under some temporary name would
        // fail too.
        EXPECT_EQ(list_folder(folder.path()), (std::vector<std::string>{"OUT.MIX", "movie.iso"}));
    }
    // A folder that does not exist fails at creation, before anything is written, and so has a
    // message of its own.
    ProcessResult missing = decode(folder, {"--video=no/such.mkv", "OUT.MIX"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "mixdecode: no/such.mkv: cannot create: No such file or directory\n");
}

// Luma of lines first .. first + count - 1 of a frame (from 1) of a Y4M file.
std::vector<unsigned char> y4m_lines(const std::vector<unsigned char>& y4m, int frame, int first, int count)
{
    const size_t header = std::string(y4m.begin(), y4m.begin() + 100).find('\n') + 1;
    // The height is fixed at 240 lines, so this works for movies of 15 strips. Unlike frame, the
    // argument first counts from 0.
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
    // All three frames hold palette strips, yet the exact comparison allows the notice once, for
    // frame 1. It is no error: the status stays 0.
    EXPECT_EQ(run.err, "mixdecode: frame 1: palette strips are shown as grey levels of their colour indices (the "
                       "palette is the game's)\n");
    const std::vector<unsigned char> y4m = read_file(folder / "out.y4m");
    for (int frame = 1; frame <= 3; frame++) {
        const std::vector<unsigned char> line = y4m_lines(y4m, frame, 15, 1);
        for (int x = 0; x < 256; x++) {
            // The test line has 16 columns of 16 pixels with the indices 1 to 15 and then 0. Index
            // times 17 spreads 0 to 15 over 0 to 255: x 32 is in column 2, index 3, grey 51, and x
            // 239 has index 15, grey 255.
            ASSERT_EQ(line[x], x < 240 ? (x / 16 + 1) * 17 : 0) << x;
        }
    }
    EXPECT_EQ(probe(folder, "out.y4m", "nb_read_frames")["nb_read_frames"], "3");
}

// The byte offset of frame `frame`'s video piece (from 1) in a MIX file.
size_t video_offset(const std::vector<unsigned char>& mix, int frame)
{
    // The pieces begin at a sector given by the little-endian number in bytes 40 and 41, in units
    // of 2048 bytes. The table read below starts at byte 52, with 4 bytes an entry: size, then
    // kind.
    size_t offset = 2048u * (mix[40] | mix[41] << 8);
    // The loop has no other end than finding the piece, so frame must be from 1 to the number of
    // pictures in the file.
    for (size_t e = 52;; e += 4) {
        const unsigned size = mix[e] | mix[e + 1] << 8, kind = mix[e + 2] | mix[e + 3] << 8;
        // The countdown runs for entries of kind 3 alone, because && skips it for others. For
        // frame 2 the first video entry lowers it to 1 and adds its size to the offset, and the
        // second brings it to 0 and returns.
        if (kind == 3 && --frame == 0) {
            return offset;
        }
        // An entry of kind 4 takes up no bytes among the pieces, so counting its size would put
        // later offsets too far on.
        if (kind != 4) {
            offset += size;
        }
    }
}

struct DamageCase {
    const char* name;
    size_t at;  // from the start of frame 2's video piece
    std::vector<unsigned char> bytes;
    // Just the part after "mixdecode: frame 2: "; the test adds that and the closing count of
    // damaged frames.
    const char* reason;
    int grey_first, grey_lines;  // the lines left grey
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class Damage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damage, IsReportedAndDecodingGoesOn)
{
    const DamageCase& c = GetParam();
    TempFolder folder;
    make_mix(folder, Movie{4, 15, "mono", 526, 3, 15});
    std::vector<unsigned char> mix = read_file(folder / "OUT.MIX");
    const size_t at = video_offset(mix, 2) + c.at;
    // The bytes are overwritten in place, so the file keeps its length and the sizes in its table
    // still hold. The damage is thus met in decoding the picture and not in checking the file.
    std::copy(c.bytes.begin(), c.bytes.end(), mix.begin() + at);
    write_file(folder / "OUT.MIX", mix);
    ProcessResult run = decode(folder, {"OUT.MIX", "--y4m=out.y4m"});
    // Damage gives status 1 although the Y4M is complete, with all four frames in it.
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
    // No out.y4m in the listing: the file is checked before an output is left in the folder.
    EXPECT_EQ(list_folder(folder.path()), (std::vector<std::string>{"OUT.MIX", "movie.iso"}));
}

// Decoding on threads changes nothing: every output and every message the
// same as one thread's, a damaged frame among them.
TEST(Program, ThreadsGiveTheOutputsOfOne)
{
    TempFolder folder;
    make_mix(folder, Movie{40, 15, "mono", 526, 3, 15});
    std::vector<unsigned char> mix = read_file(folder / "OUT.MIX");
    // Frame 7 lies inside the range 3-37, so the damage report is among the messages compared. The
    // two PNG files chosen are from before and after it.
    const size_t at = video_offset(mix, 7) + 140;
    mix[at] = 0xFF;
    mix[at + 1] = 0x12;
    write_file(folder / "OUT.MIX", mix);
    const std::vector<std::string> files = {"out.y4m", "out.wav", "sheet.png", "FRAME00004.PNG", "FRAME00030.PNG"};
    std::vector<std::vector<unsigned char>> one;
    std::string one_err;
    for (const std::string threads : {"1", "3", "16"}) {
        SCOPED_TRACE("--threads=" + threads);
        // Each thread count gets its own PNG folder, while the other outputs are overwritten by
        // the next run; that is why the files are read into got inside the loop.
        const std::string png = "png" + threads;
        ProcessResult run = decode(folder, {"--threads=" + threads, "--frames=3-37", "--y4m=out.y4m", "--wav=out.wav",
                                            "--sheet=sheet.png", "--png=" + png, "OUT.MIX"});
        EXPECT_EQ(run.status, 1);
        std::vector<std::vector<unsigned char>> got;
        for (size_t i = 0; i < files.size(); i++)
            got.push_back(read_file(folder / (i < 3 ? files[i] : png + "/" + files[i])));
        // The run with one thread comes first and sets the reference. Finding frame 7 in its
        // messages makes sure that the later comparisons are not between empty texts.
        if (one.empty()) {
            one = got;
            one_err = run.err;
            EXPECT_NE(one_err.find("frame 7: "), std::string::npos) << one_err;
        } else {
            EXPECT_EQ(run.err, one_err);
            for (size_t i = 0; i < files.size(); i++)
                EXPECT_TRUE(got[i] == one[i]) << files[i];
        }
    }
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    // The text between "mixdecode: " and the hint to try --help, both of which the test adds.
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

class Usage : public ::testing::TestWithParam<UsageCase> {};

// The folder is empty, so a.mix does not exist. Getting the message about the options and not one
// about the file shows that the command line is checked first.
TEST_P(Usage, IsRefusedWithOneLine)
{
    TempFolder folder;
    ProcessResult run = decode(folder, GetParam().args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("mixdecode: ") + GetParam().message + " (try 'mixdecode --help')\n");
}

// Each case has a single mistake, so that one message can be expected: title_empty gives a
// --sheet, since without it the complaint could be that --title needs one.
INSTANTIATE_TEST_SUITE_P(
    Lines, Usage,
    ::testing::Values(
        UsageCase{"no_file", {}, "no MIX file given"},
        UsageCase{"two_files", {"a.mix", "b.mix"}, "more than one MIX file given"},
        UsageCase{"title_alone", {"--title=Disc 1", "a.mix"}, "--title is the contact sheet's: it needs --sheet=FILE"},
        UsageCase{"title_empty", {"--title=", "--sheet=s.png", "a.mix"}, "--title needs a text: --title=TEXT"},
        UsageCase{
            "frames", {"--frames=4-2", "a.mix"}, "--frames needs A-B, two frame numbers from 1 with A <= B, not '4-2'"},
        UsageCase{"colour",
                  {"--null-colour=1,2", "a.mix"},
                  "--null-colour needs Y,U,V, three numbers from 0 to 255, not '1,2'"},
        UsageCase{"both_stdout", {"--y4m=-", "--wav=-", "a.mix"}, "--y4m and --wav cannot both go to standard output"},
        UsageCase{"threads", {"--threads=0", "a.mix"}, "--threads needs a thread count from 1 to 256, not '0'"},
        UsageCase{
            "video_stdout", {"--wav=-", "--video=-", "a.mix"}, "--wav and --video cannot both go to standard output"},
        UsageCase{"video_kind",
                  {"--video=out.avi", "a.mix"},
                  "--video needs a name ending in .mkv or .mp4, or '-' for Matroska on standard output, not 'out.avi'"},
        UsageCase{"unknown", {"--mp4=x", "a.mix"}, "unknown option '--mp4=x'"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A file's length in seconds as ffprobe reads it.
double probe_seconds(const TempFolder& folder, const std::string& file)
{
    // With nokey=1 the bare number is printed, ready for atof. A duration that is not a number
    // would read as 0 and fail the callers' comparisons.
    ProcessResult p = run_process({FFPROBE_BIN, "-v", "error", "-show_entries", "format=duration", "-of",
                                   "default=noprint_wrappers=1:nokey=1", file},
                                  folder.path());
    EXPECT_EQ(p.status, 0) << p.err;
    return atof(p.out.c_str());
}

// The number after label in mixinfo's report ("duration:       1.00 s").
double report_seconds(const std::string& report, const std::string& label)
{
    const size_t at = report.find("\n" + label);
    EXPECT_NE(at, std::string::npos) << report;
    // The values stand in a fixed column: the newline and 16 characters of label and padding make
    // 17. atof stops at the " s" after the number.
    return at == std::string::npos ? 0 : atof(report.c_str() + at + 17);
}

struct LengthCase {
    const char* name;
    const char* sound;
    int audio;                              // bytes a frame, both channels
    std::vector<std::string> fps_and_code;  // tammix's optional arguments
    // An empty note also means that the lengths agree; the test derives from it whether mixinfo
    // has to print its "lengths differ" line.
    const char* note;                       // what mixdecode says, or ""
    int agreeing_fps;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class Lengths : public ::testing::TestWithParam<LengthCase> {};

// Mono sound converted without an FPS lasts twice its pictures: mixinfo
// tells both lengths as ffprobe reads the decoded files, mixdecode says
// so, and --fps makes the Y4M as long as the WAV.
TEST_P(Lengths, AreToldAsFfprobeReadsThem)
{
    const LengthCase& c = GetParam();
    TempFolder folder;
    ProcessResult enc = run_process({MIXENC_BIN, "--frames=30", "--strips=15", std::string("--sound=") + c.sound,
                                     "--audio=" + std::to_string(c.audio), "movie.iso"},
                                    folder.path());
    ASSERT_EQ(enc.status, 0) << enc.err;
    // make_mix is not used here because it passes a frame rate and a code each time, and the mono
    // case needs tammix run without them.
    std::vector<std::string> conv = {TAMMIX_BIN, "--cdrom=movie.iso", "OUT.MIX", "0", "30"};
    conv.insert(conv.end(), c.fps_and_code.begin(), c.fps_and_code.end());
    const ProcessResult converted = run_process(conv, folder.path());
    ASSERT_EQ(converted.status, 0);
    const std::string report = run_process({MIXINFO_BIN, "OUT.MIX"}, folder.path()).out;

    ProcessResult run = decode(folder, {"OUT.MIX", "--y4m=out.y4m", "--wav=out.wav"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.note);
    // The report rounds to hundredths, which can be off by 0.005, so the tolerance is slightly
    // more than that.
    EXPECT_NEAR(report_seconds(report, "duration:"), probe_seconds(folder, "out.y4m"), 0.006) << report;
    EXPECT_NEAR(report_seconds(report, "sound length:"), probe_seconds(folder, "out.wav"), 0.006) << report;
    const bool differ = *c.note != '\0';
    EXPECT_EQ(report.find("\nlengths differ: ") != std::string::npos, differ) << report;
    // tammix's note on the frame rate gives the sound the length mixinfo
    // and ffprobe give it: at 15,780 Hz it would be 2.00 s.
    if (differ) {
        const size_t at = report.find("\nsound length:   ");
        ASSERT_NE(at, std::string::npos) << report;
        // Takes the rest of the line after the label, such as "2.01 s". The search for its end
        // starts at at + 1 because at itself is the newline before the label.
        const std::string seconds = report.substr(at + 17, report.find('\n', at + 1) - at - 17);
        EXPECT_NE(converted.err.find("sound (15734 Hz, code 3) " + seconds + ": "), std::string::npos)
            << converted.err << report;
    }

    const std::string fps = std::to_string(c.agreeing_fps);
    // Kept to show that --fps changes the outputs and leaves the rate stored in the MIX file
    // alone.
    const std::vector<unsigned char> mix = read_file(folder / "OUT.MIX");
    ProcessResult mended = decode(folder, {"OUT.MIX", "--fps=" + fps, "--y4m=fixed.y4m", "--sheet=sheet.png"});
    ASSERT_EQ(mended.status, 0) << mended.err;
    EXPECT_EQ(mended.err, "");
    EXPECT_EQ(read_file(folder / "OUT.MIX"), mix);
    EXPECT_EQ(probe(folder, "fixed.y4m", "r_frame_rate")["r_frame_rate"], fps + "/1");
    // The lengths seldom match exactly, since the sound of a frame is not quite 1/15 s; less than
    // one frame apart counts as agreeing.
    EXPECT_NEAR(probe_seconds(folder, "fixed.y4m"), probe_seconds(folder, "out.wav"), 1.0 / c.agreeing_fps);
}

// Mono has 30 * 1052 = 31560 samples, 2.01 s at 15734 Hz, against 30 pictures at 30 fps, 1.00 s.
// At 15 fps the pictures last 2.00 s, well within a frame of the sound, so the stereo case expects
// no note.
INSTANTIATE_TEST_SUITE_P(
    Sound, Lengths,
    ::testing::Values(LengthCase{"mono",
                                 "mono",
                                 526,
                                 {},
                                 "mixdecode: the sound lasts 2.01 s and the pictures 1.00 s at 30 fps, more than a "
                                 "frame apart; --fps=15 makes them agree\n",
                                 15},
                      LengthCase{"stereo", "stereo", 1052, {"15", "11"}, "", 15}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(Program, FpsIsAWholeNumberFrom1To255)
{
    TempFolder folder;
    // 0 and 256 lie just outside the range. The others are for a parser that would take a sign,
    // stop at the first odd character, read nothing as 0, or let a number too big for 32 bits wrap
    // around.
    for (const char* bad : {"0", "256", "-1", "+5", "1.5", "15x", "", "99999999999"}) {
        ProcessResult run = decode(folder, {std::string("--fps=") + bad, "a.mix"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err,
                  std::string("mixdecode: --fps needs a whole number of frames a second from 1 to 255, not '") + bad +
                      "' (try 'mixdecode --help')\n");
    }
}

struct ClashCase {
    std::vector<std::string> args;  // OUT.MIX is the input
    // Names the options that clash; the loop adds one of two endings to it.
    std::string message;
};

// No output may be the input or another output, however it is named; the
// run is refused before anything is opened for writing.
TEST(Program, AnOutputThatIsTheInputOrAnotherOutputIsRefused)
{
    TempFolder folder;
    make_mix(folder, Movie{3, 15, "mono", 526, 3, 15});
    const std::string dir = folder.path();
    // A hard link shares the file but not the name or path, so comparing resolved paths would miss
    // it.
    ASSERT_EQ(link((folder / "OUT.MIX").c_str(), (folder / "HARD.MIX").c_str()), 0);
    ASSERT_EQ(symlink("OUT.MIX", (folder / "LINK.MIX").c_str()), 0);
    // The link points to a name that does not exist yet. Writing through it would create target,
    // so it clashes with an output of that name although neither file is there to compare.
    ASSERT_EQ(symlink("target", (folder / "dangling").c_str()), 0);
    ASSERT_EQ(mkdir((folder / "sub").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((folder / "frames").c_str(), 0777), 0);
    // Puts the MIX file where the picture of frame 2 would go, so --png=frames would overwrite it
    // although the folder itself is harmless.
    ASSERT_EQ(link((folder / "OUT.MIX").c_str(), (folder / "frames/FRAME00002.PNG").c_str()), 0);
    // The bytes and the listing are taken after the links and folders are made, so that each
    // refused run can be shown to have changed nothing.
    const std::vector<unsigned char> mix = read_file(folder / "OUT.MIX");
    const std::vector<std::string> names = list_folder(dir);
    const std::string is_input = " is the MIX file being decoded: an output must not overwrite it";
    const std::string one_file = " are one file: each output needs its own";
    const ClashCase cases[] = {
        {{"--y4m=OUT.MIX"}, "--y4m=OUT.MIX"},
        {{"--wav=OUT.MIX"}, "--wav=OUT.MIX"},
        {{"--sheet=OUT.MIX"}, "--sheet=OUT.MIX"},
        {{"--png=OUT.MIX"}, "--png=OUT.MIX"},
        {{"--y4m=./OUT.MIX"}, "--y4m=./OUT.MIX"},
        {{"--wav=sub/../OUT.MIX"}, "--wav=sub/../OUT.MIX"},
        {{"--wav=" + dir + "/OUT.MIX"}, "--wav=" + dir + "/OUT.MIX"},
        {{"--sheet=HARD.MIX"}, "--sheet=HARD.MIX"},
        {{"--y4m=LINK.MIX"}, "--y4m=LINK.MIX"},
        {{"--png=frames"}, "--png=frames (its FRAME00002.PNG)"},
        {{"--y4m=a", "--wav=a"}, "--y4m=a and --wav=a"},
        {{"--y4m=a", "--wav=./a"}, "--y4m=a and --wav=./a"},
        {{"--wav=a.mkv", "--video=a.mkv"}, "--wav=a.mkv and --video=a.mkv"},
        {{"--wav=a", "--sheet=sub/../a"}, "--wav=a and --sheet=sub/../a"},
        {{"--y4m=target", "--wav=dangling"}, "--y4m=target and --wav=dangling"},
        {{"--y4m=sub", "--png=sub"}, "--y4m=sub and --png=sub"},
        {{"--png=new", "--sheet=new/FRAME00001.PNG"}, "--sheet=new/FRAME00001.PNG and --png=new (its FRAME00001.PNG)"},
        {{"--frames=3-3", "--png=frames", "--y4m=frames/FRAME00003.PNG"},
         "--y4m=frames/FRAME00003.PNG and --png=frames (its FRAME00003.PNG)"},
    };
    for (const ClashCase& c : cases) {
        const std::string& message = c.message;
        // A message with " and " names two outputs and gets the ending for those; one without it
        // is a clash with the input. The messages in the table have to keep to this.
        const bool two = message.find(" and ") != std::string::npos;
        SCOPED_TRACE(message);
        std::vector<std::string> args = c.args;
        args.push_back("OUT.MIX");
        ProcessResult run = decode(folder, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "mixdecode: " + message + (two ? one_file : is_input) + "\n");
        EXPECT_EQ(read_file(folder / "OUT.MIX"), mix);
        EXPECT_EQ(list_folder(dir), names);
    }
    // Standard output appended to the input, and a frame outside --frames.
    ProcessResult appended =
        run_process({"/bin/sh", "-c", std::string(MIXDECODE_BIN) + " --y4m=- OUT.MIX >> OUT.MIX"}, dir);
    // The shell opens OUT.MIX for appending before mixdecode starts, so the program has to
    // recognise the input by its own standard output, with no name to go by.
    EXPECT_EQ(appended.status, 1);
    EXPECT_EQ(appended.err, "mixdecode: --y4m=- (standard output)" + is_input + "\n");
    EXPECT_EQ(read_file(folder / "OUT.MIX"), mix);
    // With frame 3 alone the link at FRAME00002.PNG is not written to, so the same folder that was
    // refused above is accepted.
    ProcessResult apart = decode(folder, {"--frames=3-3", "--png=frames", "OUT.MIX"});
    EXPECT_EQ(apart.status, 0) << apart.err;
    EXPECT_EQ(read_file(folder / "OUT.MIX"), mix);
}

// An output that cannot be written to its end is not left cut short under
// its name; the WAV beside it, cut short too, goes as well.
TEST(Program, AFailedRunLeavesNoOutputCutShort)
{
    TempFolder folder;
    make_mix(folder, Movie{8, 15, "mono", 526, 3, 15});
    // 200 blocks of 512 bytes: the WAV fits, the Y4M does not.
    const std::string line =
        std::string("trap '' XFSZ; ulimit -f 200; ") + MIXDECODE_BIN + " --wav=out.wav --y4m=out.y4m OUT.MIX";
    // The limit is 200 * 512 = 102400 bytes. The WAV needs 44 + 8 * 1052 * 2 = 16876, but a Y4M
    // frame is 92166 bytes, so the second one goes over.
    ProcessResult run = run_process({"/bin/sh", "-c", line}, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "mixdecode: out.y4m: cannot write: File too large\n");
    EXPECT_EQ(list_folder(folder.path()), (std::vector<std::string>{"OUT.MIX", "movie.iso"}));
}

// The sheet is finished last: when only it cannot be written, the other
// outputs are whole and stay.
TEST(Program, ASheetThatCannotBeWrittenLeavesTheOthersWhole)
{
    TempFolder folder;
    make_mix(folder, Movie{8, 15, "stereo", 1052, 11, 15});
    // A run without the sheet gives the reference, so the files beside the failed sheet are
    // compared in full and not just found to exist.
    ProcessResult whole = decode(folder, {"--wav=whole.wav", "--y4m=whole.y4m", "OUT.MIX"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    ProcessResult run = decode(folder, {"--wav=out.wav", "--y4m=out.y4m", "--sheet=absent/sheet.png", "OUT.MIX"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "mixdecode: absent/sheet.png: cannot write: No such file or directory\n");
    EXPECT_EQ(read_file(folder / "out.y4m"), read_file(folder / "whole.y4m"));
    EXPECT_EQ(read_file(folder / "out.wav"), read_file(folder / "whole.wav"));
}

// Only a file on disk is decoded: it is read twice and by offsets. A
// device or a FIFO is refused at once, never waited on or read without end.
TEST(Program, ASourceThatIsNotAFileIsRefused)
{
    TempFolder folder;
    ASSERT_EQ(mkfifo((folder / "FIFO.MIX").c_str(), 0600), 0);
    const struct {
        std::string line;
        const char* err;
    } cases[] = {
        {std::string(MIXDECODE_BIN) + " /dev/zero",
         "mixdecode: /dev/zero: cannot read: a character device, not a file\n"},
        {std::string(MIXDECODE_BIN) + " --y4m=out.y4m FIFO.MIX",
         "mixdecode: FIFO.MIX: cannot read: a FIFO (a pipe), not a file\n"},
        {"cat /dev/zero | " + std::string(MIXDECODE_BIN) + " /dev/stdin",
         "mixdecode: /dev/stdin: cannot read: a FIFO (a pipe), not a file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Opening a FIFO that has no writer blocks, and /dev/zero has no end. timeout turns such a
        // hang into status 124, which fails the check for 1.
        ProcessResult run = run_process({"timeout", "20", "/bin/sh", "-c", c.line}, folder.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(list_folder(folder.path()), std::vector<std::string>{"FIFO.MIX"});
}

// The help's exit statuses are the ones the program gives.
TEST(Program, HelpTellsTheRealExitStatuses)
{
    TempFolder folder;
    make_mix(folder, Movie{2, 15, "mono", 526, 3, 15});
    // A broken rule (reserved byte 36), and a strip's stuffing byte damaged.
    std::vector<unsigned char> mix = read_file(folder / "OUT.MIX");
    const size_t video = video_offset(mix, 2) + 140;
    mix[video] = 0xFF;
    mix[video + 1] = 0x12;
    // Written before the reserved byte is changed, so DAMAGED.MIX passes the file check and fails
    // in decoding, while BAD.MIX is refused for the byte.
    write_file(folder / "DAMAGED.MIX", mix);
    mix[36] = 1;
    write_file(folder / "BAD.MIX", mix);

    const ProcessResult help = decode(folder, {"--help"});
    ASSERT_EQ(help.status, 0);
    const size_t at = help.out.find("Exit status:");
    ASSERT_NE(at, std::string::npos) << help.out;
    std::string statuses = help.out.substr(at);
    // Line ends become spaces so that the searches below can find a phrase that the help breaks
    // over two lines.
    std::replace(statuses.begin(), statuses.end(), '\n', ' ');
    // "0 when ...; 1 when a, b, c, or d": each status and the cases it names.
    std::set<std::string> numbers;
    const std::regex status_word("\\b([0-9]) when\\b");
    for (auto it = std::sregex_iterator(statuses.begin(), statuses.end(), status_word); it != std::sregex_iterator();
         ++it) {
        numbers.insert((*it)[1]);
    }
    // Comparing the whole set works both ways: the help may neither leave out a status nor name a
    // third.
    EXPECT_EQ(numbers, (std::set<std::string>{"0", "1"})) << statuses;
    const size_t one = statuses.find("1 when");
    ASSERT_NE(one, std::string::npos);
    const std::string failures = statuses.substr(one);
    // Pairs the help's wording with a command that brings the case about. /dev/full opens normally
    // and fails on writing, so it tests another failure than the missing folder does.
    const struct {
        const char* told;  // the words of the help for the case
        std::vector<std::string> args;
    } cases[] = {
        {"damaged", {"DAMAGED.MIX"}},
        {"the file is refused", {"BAD.MIX"}},
        {"the file is refused", {"NONE.MIX"}},
        {"an output cannot be written", {"--y4m=no/such/folder.y4m", "OUT.MIX"}},
        {"an output cannot be written", {"--y4m=/dev/full", "OUT.MIX"}},
        {"the command line is wrong", {"--fps=0", "OUT.MIX"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        EXPECT_NE(failures.find(c.told), std::string::npos) << failures;
        EXPECT_EQ(decode(folder, c.args).status, 1);
    }
    ProcessResult clean = decode(folder, {"OUT.MIX"});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_NE(statuses.find("0 when everything decoded"), std::string::npos);
    // The help text itself can fail to be written, and that has to give status 1 too, not the 0 of
    // a successful --help.
    EXPECT_EQ(run_process({"/bin/sh", "-c", std::string(MIXDECODE_BIN) + " --help >/dev/full"}, folder.path()).status,
              1);
}

}  // namespace
