// SPDX-License-Identifier: GPL-3.0-or-later
// mixencode's pictures through libavfilter: --vf against ffmpeg's own
// output of the same graph, --fit against ffmpeg's fps filter from inputs
// ffmpeg writes at other rates, the refusal of another count without it,
// and subtitles from SRT and ASS files burned in where they belong, under
// names that try to break the graph.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "process.h"

namespace {

constexpr int FRAMES = 60;
constexpr size_t PICTURE_BYTES = 256 * 240 * 3 / 2;

ProcessResult encode(const std::string& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), MIXENCODE_BIN);
    return run_process(args, folder);
}

// ORIG.MIX, 60 frames at 30 a second with mono sound, and its pictures as
// orig.y4m.
void make_original(const TempFolder& folder)
{
    ProcessResult enc =
        run_process({MIXENC_BIN, "--frames=60", "--sound=mono", "--audio=526", "orig.iso"}, folder.path());
    ASSERT_EQ(enc.status, 0) << enc.err;
    ProcessResult conv = run_process({TAMMIX_BIN, "--cdrom=orig.iso", "ORIG.MIX", "0", "60", "30", "3"}, folder.path());
    ASSERT_EQ(conv.status, 0) << conv.out << conv.err;
    ProcessResult dec = run_process({MIXDECODE_BIN, "ORIG.MIX", "--y4m=orig.y4m"}, folder.path());
    ASSERT_EQ(dec.status, 0) << dec.err;
}

ProcessResult ffmpeg(const TempFolder& folder, std::vector<std::string> args)
{
    args.insert(args.begin(), {FFMPEG_BIN, "-v", "error", "-y"});
    return run_process(args, folder.path());
}

// Output options for a Y4M file of the pictures as mixdecode writes them.
std::vector<std::string> y4m_out(const std::string& name)
{
    return {"-pix_fmt", "yuv420p", "-color_range", "pc", "-strict", "-1", name};
}

// NEW.MIX encoded in a fresh folder beside the others (its header holds
// its name, so files to compare are all NEW.MIX), read back; '@' in an
// argument stands for the folder above.
std::vector<unsigned char> encoded(const TempFolder& folder, const std::string& sub, std::vector<std::string> args,
                                   std::string* err = nullptr)
{
    mkdir((folder / sub).c_str(), 0755);
    for (std::string& a : args) {
        const size_t at = a.find('@');
        if (at != std::string::npos)
            a.replace(at, 1, "../");
    }
    args.push_back("NEW.MIX");
    ProcessResult run = encode(folder / sub, args);
    EXPECT_EQ(run.status, 0) << run.err;
    if (err)
        *err = run.err;
    return read_file(folder / (sub + "/NEW.MIX"));
}

std::vector<std::vector<uint8_t>> pictures_of(const std::string& y4m)
{
    const std::vector<unsigned char> x = read_file(y4m);
    size_t at = std::string(x.begin(), x.begin() + 200).find('\n') + 1;
    std::vector<std::vector<uint8_t>> pictures;
    while (at + 6 + PICTURE_BYTES <= x.size()) {
        pictures.emplace_back(x.begin() + static_cast<ptrdiff_t>(at + 6),
                              x.begin() + static_cast<ptrdiff_t>(at + 6 + PICTURE_BYTES));
        at += 6 + PICTURE_BYTES;
    }
    return pictures;
}

std::vector<std::vector<uint8_t>> decoded(const TempFolder& folder, const std::string& sub)
{
    ProcessResult dec = run_process({MIXDECODE_BIN, "NEW.MIX", "--y4m=new.y4m"}, folder / sub);
    EXPECT_EQ(dec.status, 0) << dec.err;
    return pictures_of(folder / (sub + "/new.y4m"));
}

TEST(FilterGraph, AGraphGivesWhatFfmpegsOwnOutputOfItGives)
{
    TempFolder folder;
    make_original(folder);
    const std::string graph = "drawbox=x=64:y=48:w=96:h=64:color=red:t=fill,hflip";
    std::vector<std::string> args = {"-i", "orig.y4m", "-vf", graph};
    for (const std::string& a : y4m_out("edited.y4m"))
        args.push_back(a);
    ProcessResult made = ffmpeg(folder, args);
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<std::string> like = {"--like=@ORIG.MIX", "--sound-from=@ORIG.MIX"};
    std::vector<std::string> theirs = like, ours = like;
    theirs.push_back("@edited.y4m");
    ours.insert(ours.end(), {"--vf=" + graph, "@orig.y4m"});
    const std::vector<unsigned char> a = encoded(folder, "ffmpeg", theirs), b = encoded(folder, "vf", ours);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == read_file(folder / "ORIG.MIX"));
}

struct FitCase {
    const char* name;
    std::vector<std::string> make;  // ffmpeg's options that make in.mkv of the original's pictures
    const char* note;               // what --fit says it did
    const char* refusal;            // what a run without it says
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, TakesThePicturesFfmpegsFpsFilterTakesPaddedOrCutToTheCount)
{
    const FitCase& c = GetParam();
    TempFolder folder;
    make_original(folder);
    std::vector<std::string> args = {"-i", "orig.y4m"};
    args.insert(args.end(), c.make.begin(), c.make.end());
    args.insert(args.end(), {"-c:v", "ffv1", "in.mkv"});
    ProcessResult made = ffmpeg(folder, args);
    ASSERT_EQ(made.status, 0) << made.err;
    // ffmpeg's fps filter, the last picture repeated and the count cut.
    args = {"-i", "in.mkv", "-vf", "fps=30,tpad=stop_mode=clone:stop=60", "-frames:v", "60"};
    for (const std::string& a : y4m_out("fitted.y4m"))
        args.push_back(a);
    made = ffmpeg(folder, args);
    ASSERT_EQ(made.status, 0) << made.err;

    std::string said;
    const std::vector<unsigned char> theirs =
        encoded(folder, "ffmpeg", {"--like=@ORIG.MIX", "--sound-from=@ORIG.MIX", "@fitted.y4m"});
    const std::vector<unsigned char> ours =
        encoded(folder, "fit", {"--fit", "--like=@ORIG.MIX", "--sound-from=@ORIG.MIX", "@in.mkv"}, &said);
    ASSERT_FALSE(theirs.empty());
    EXPECT_TRUE(theirs == ours);
    EXPECT_EQ(said, std::string("mixencode: ../in.mkv: its pictures taken at 30 frames a second by their times: ") +
                        c.note + "\n");

    const std::vector<std::string> before = list_folder(folder.path());
    ProcessResult refused = encode(folder.path(), {"--like=ORIG.MIX", "--sound-from=ORIG.MIX", "in.mkv", "NEW.MIX"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, std::string("mixencode: --like ORIG.MIX has 60 frames at 30 frames a second, the pictures "
                                       "of in.mkv ") +
                               c.refusal + ": give --fit to take them at the original's rate and count\n");
    EXPECT_EQ(list_folder(folder.path()), before);
}

// The original's two seconds as other rates: 24 a second one picture
// short, NTSC's 29.97 one picture long, 60, and a variable rate (20
// pictures at 30 a second, a pause, 40 at 60: refused, though of the
// original's count), each made by ffmpeg.
INSTANTIATE_TEST_SUITE_P(
    Rates, Fit,
    ::testing::Values(FitCase{"fps24",
                              {"-vf", "setpts=N/30/TB", "-r", "24", "-fps_mode", "cfr", "-frames:v", "47"},
                              "59 frames, the last one repeated once to make the original's 60",
                              "47 at 24 frames a second"},
                      FitCase{
                          "fps29_97",
                          {"-vf", "setpts=N/30/TB,tpad=stop_mode=clone:stop=1", "-r", "30000/1001", "-fps_mode", "cfr"},
                          "61 frames, the last one left out to make the original's 60",
                          "61 at 29.97 frames a second"},
                      FitCase{"fps60",
                              {"-vf", "setpts=N/30/TB", "-r", "60", "-fps_mode", "cfr"},
                              "59 frames, the last one repeated once to make the original's 60",
                              "119 at 60 frames a second"},
                      FitCase{"variable",
                              {"-vf", "setpts='if(lt(N,20),N/30,1+(N-20)/60)/TB'", "-r", "60", "-fps_mode", "vfr"},
                              "50 frames, the last one repeated 10 times to make the original's 60",
                              "60 at a variable rate (35.758 on average)"}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

const char SRT[] = "1\n00:00:00,500 --> 00:00:01,500\nHello PC-FX\n";
const char ASS[] = "[Script Info]\nScriptType: v4.00+\nPlayResX: 256\nPlayResY: 240\n\n[V4+ Styles]\n"
                   "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
                   "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
                   "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
                   "Style: Default,DejaVu Sans,24,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,"
                   "0,1,1,0,5,0,0,0,1\n\n[Events]\n"
                   "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                   "Dialogue: 0,0:00:01.00,0:00:01.50,Default,,0,0,0,,{\\pos(128,60)}MMMM\n";

struct SubtitleCase {
    const char* name;
    const char* file;
    const char* text;
    int first, last;  // the frames it shows on
    int top, bottom;  // the lines it may take
};

// The strip-aligned box around the pixels where b is bright and a not.
struct Box {
    int left = 256, right = -1, top = 240, bottom = -1;
};

Box text_box(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    Box box;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 256; x++) {
            const int i = y * 256 + x;
            if (b[i] > 180 && b[i] > a[i] + 40) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    return box;
}

class Subtitles : public ::testing::TestWithParam<SubtitleCase> {};

TEST_P(Subtitles, AreBurnedInWhereAndWhenTheyShowAndNothingElseChanges)
{
    const SubtitleCase& c = GetParam();
    TempFolder folder;
    make_original(folder);
    write_text(folder / c.file, c.text);
    // At one scale each strip is coded alone: a strip the text leaves
    // alone comes out as it would without it.
    const std::vector<std::string> plain = {"--scale=4", "--sound=none", "@orig.y4m"};
    std::vector<std::string> subtitled = plain;
    subtitled.push_back(std::string("--subtitles=@") + c.file);
    encoded(folder, "plain", plain);
    encoded(folder, "subtitled", subtitled);
    const std::vector<std::vector<uint8_t>> a = decoded(folder, "plain"), b = decoded(folder, "subtitled");
    ASSERT_EQ(a.size(), static_cast<size_t>(FRAMES));
    ASSERT_EQ(b.size(), a.size());
    for (int f = 0; f < FRAMES; f++) {
        if (f < c.first || f > c.last) {
            EXPECT_TRUE(a[f] == b[f]) << "frame " << f;
            continue;
        }
        const Box box = text_box(a[f], b[f]);
        EXPECT_GE(box.top, c.top) << "frame " << f;
        EXPECT_LE(box.bottom, c.bottom) << "frame " << f;
        EXPECT_GT(box.right - box.left, 40) << "frame " << f;
        // Every strip outside the text's, and the chroma of the
        // strips outside it, as without the subtitles.
        for (int strip = 0; strip < 15; strip++) {
            if (strip >= box.top / 16 && strip <= box.bottom / 16)
                continue;
            const auto at = a[f].begin() + strip * 16 * 256;
            EXPECT_TRUE(std::equal(at, at + 16 * 256, b[f].begin() + strip * 16 * 256))
                << "frame " << f << " strip " << strip;
        }
    }
}

// The whole edit in one command: the movie itself as the input, its
// subtitles burned in, every frame the text leaves alone as it was.
TEST(Subtitles, BurnedIntoTheMovieItselfLeaveTheOtherFramesAsTheyWere)
{
    TempFolder folder;
    make_original(folder);
    write_text(folder / "sub.srt", SRT);
    encoded(folder, "edit", {"--like=@ORIG.MIX", "--subtitles=@sub.srt", "@ORIG.MIX"});
    const std::vector<std::vector<uint8_t>> before = pictures_of(folder / "orig.y4m"), after = decoded(folder, "edit");
    ASSERT_EQ(before.size(), static_cast<size_t>(FRAMES));
    ASSERT_EQ(after.size(), before.size());
    for (int f = 0; f < FRAMES; f++) {
        if (f < 15 || f > 44) {
            EXPECT_TRUE(before[f] == after[f]) << "frame " << f;
            continue;
        }
        const Box box = text_box(before[f], after[f]);
        EXPECT_GE(box.top, 176) << "frame " << f;
        EXPECT_GT(box.right - box.left, 40) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Subtitles,
                         ::testing::Values(SubtitleCase{"srt", "sub.srt", SRT, 15, 44, 192, 239},
                                           SubtitleCase{"ass", "sub.ass", ASS, 30, 44, 40, 80}),
                         [](const ::testing::TestParamInfo<SubtitleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Subtitles, AreDrawnForTheConsolesWidePixels)
{
    // The console's pixels are 8/7 as wide as they are high: the text is
    // 7/8 as wide as libass draws it on square pixels (ffmpeg's own
    // rendering).
    TempFolder folder;
    make_original(folder);
    write_text(folder / "sub.ass", ASS);
    std::vector<std::string> args = {"-i", "orig.y4m", "-vf", "subtitles=sub.ass"};
    for (const std::string& a : y4m_out("square.y4m"))
        args.push_back(a);
    ProcessResult made = ffmpeg(folder, args);
    ASSERT_EQ(made.status, 0) << made.err;
    encoded(folder, "plain", {"--scale=4", "--sound=none", "@orig.y4m"});
    encoded(folder, "subtitled", {"--scale=4", "--sound=none", "--subtitles=@sub.ass", "@orig.y4m"});
    const Box square = text_box(pictures_of(folder / "orig.y4m")[35], pictures_of(folder / "square.y4m")[35]);
    const Box ours = text_box(decoded(folder, "plain")[35], decoded(folder, "subtitled")[35]);
    const double ratio = static_cast<double>(ours.right - ours.left) / (square.right - square.left);
    EXPECT_NEAR(ratio, 7.0 / 8.0, 0.04) << ours.right - ours.left << " against " << square.right - square.left;
    EXPECT_NEAR(ours.bottom - ours.top, square.bottom - square.top, 2);
}

TEST(Subtitles, ANameThatLooksLikeGraphSyntaxIsOnlyAName)
{
    TempFolder folder;
    make_original(folder);
    write_text(folder / "plain.srt", SRT);
    const std::vector<unsigned char> plain =
        encoded(folder, "plain", {"--scale=4", "--sound=none", "--subtitles=@plain.srt", "@orig.y4m"});
    ASSERT_FALSE(plain.empty());
    const char* const names[] = {"a:b.srt", "x,y[z].srt",           "it's.srt",     "back\\slash.srt", "semi;colon.srt",
                                 "=eq.srt", " lead and trail .srt", "[out];nul.srt"};
    int n = 0;
    for (const char* name : names) {
        write_text(folder / name, SRT);
        const std::vector<unsigned char> got =
            encoded(folder, "n" + std::to_string(n++),
                    {"--scale=4", "--sound=none", std::string("--subtitles=@") + name, "@orig.y4m"});
        EXPECT_TRUE(got == plain) << "'" << name << "'";
    }
    // And one that is not there is named, with the library's reason.
    mkdir((folder / "none").c_str(), 0755);
    ProcessResult run =
        encode(folder / "none", {"--scale=4", "--sound=none", "--subtitles=gone:,'.srt", "../orig.y4m", "NEW.MIX"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("mixencode: --subtitles=gone:,'.srt: No such file or directory", 0), 0u) << run.err;
    EXPECT_EQ(list_folder(folder / "none"), std::vector<std::string>{});
}

TEST(FilterGraph, AGraphTheLibraryRefusesIsNamedWithItsReason)
{
    TempFolder folder;
    make_original(folder);
    ProcessResult run =
        encode(folder.path(), {"--scale=4", "--sound=none", "--vf=nosuchfilter", "orig.y4m", "NEW.MIX"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "mixencode: the filter graph 'nosuchfilter': Invalid argument (No such filter: 'nosuchfilter')\n");
    run = encode(folder.path(), {"--fit", "--sound=none", "orig.y4m", "NEW.MIX"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("--fit needs the rate to fit to: give --like=ORIG.MIX or --fps=N"), std::string::npos)
        << run.err;
}

}  // namespace
