// SPDX-License-Identifier: GPL-3.0-or-later
// The translator's round trip, end to end, as a user runs it: a disc from
// the test-disc maker with two test-card movies; tammix converts each;
// mixdecode gives its pictures and ffmpeg (for the second movie,
// mixencode's --vf) draws a box on frames 10 to 40; mixencode encodes
// them within the original's sectors and pace, with its sound; one mixput
// run puts both back. Then tammix on the copy gives each
// new MIX file byte for byte, every sector outside the two places is the
// source's, every changed one has EDC and parity right, the box is in the
// new pictures and the rest is within 1 dB of the original's decoding, and
// no frame comes off the disc later than it did. Sources: CUE/BIN in Mode 1
// and Mode 2 Form 1, CHD (chdman from the cue sheet), ISO; mono and stereo.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <math.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "disc_copy_check.h"
#include "mix/mix_pieces.h"
#include "programs.h"
#include "test_card.h"

namespace {

constexpr int FRAMES = 60;
// The box ffmpeg draws, and the frames it is on.
constexpr int BOX_X = 16, BOX_Y = 176, BOX_W = 224, BOX_H = 40;
constexpr int FIRST_BOXED = 10, LAST_BOXED = 40;

// ffmpeg's filter that draws the box.
std::string box_filter()
{
    return "drawbox=x=" + std::to_string(BOX_X) + ":y=" + std::to_string(BOX_Y) + ":w=" + std::to_string(BOX_W) +
           ":h=" + std::to_string(BOX_H) + ":color=white:t=fill:enable='between(n," + std::to_string(FIRST_BOXED) +
           "," + std::to_string(LAST_BOXED) + ")'";
}

struct SourceKind {
    const char* name;
    std::vector<std::string> options;  // the maker's, besides the movies
    bool chd;                          // made by chdman from the maker's cue sheet
    int sector_size;
};

struct Case {
    SourceKind kind;
    bool stereo;
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.kind.name << (c.stereo ? " stereo" : " mono");
}

std::string case_name(const testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.kind.name) + (info.param.stereo ? "_stereo" : "_mono");
}

ProcessResult run(const std::string& cwd, const char* program, std::vector<std::string> args)
{
    args.insert(args.begin(), program);
    return run_process(args, cwd);
}

// tammix's MIX file `name` in folder cwd of the movie at block, at the frame
// rate and sound that tammix --scan proposes for the test card's movies: 15
// frames a second, and the stereo channel code 11 where the sound is stereo.
void convert(const std::string& cwd, const std::string& source, const std::string& name, int32_t block, bool stereo)
{
    std::vector<std::string> args = {"--cdrom=" + source, name, std::to_string(block), std::to_string(FRAMES), "15"};
    if (stereo) {
        args.push_back("11");
    }
    ProcessResult r = run_tammix(cwd, args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
}

// The stream's bytes up to the end of each frame: 4 bytes of sizes, the
// video chunk and the sound chunk of both channels.
std::vector<uint64_t> stream_ends(const std::string& mix)
{
    MixPieces m;
    std::vector<uint64_t> ends;
    EXPECT_TRUE(mix_pieces_open(m, open(mix.c_str(), O_RDONLY | O_CLOEXEC))) << mix;
    MixFrame f;
    uint64_t sum = 0;
    while (mix_pieces_next(m, f)) {
        sum += 4 + f.video_size + f.sound_size[0] + f.sound_size[1];
        ends.push_back(sum);
    }
    mix_pieces_close(m);
    return ends;
}

// The Y planes of a Y4M file of 256 x 240 pictures, as mixdecode writes it.
std::vector<std::vector<uint8_t>> lumas(const std::string& path)
{
    const std::vector<unsigned char> y4m = read_file(path);
    const std::string text(y4m.begin(), y4m.end());
    EXPECT_EQ(text.compare(0, 22, "YUV4MPEG2 W256 H240 F1"), 0) << path;
    const size_t luma = 256u * 240, frame = 6 + luma * 3 / 2;
    std::vector<std::vector<uint8_t>> planes;
    for (size_t at = text.find('\n') + 1; at + frame <= y4m.size(); at += frame) {
        planes.emplace_back(y4m.begin() + static_cast<ptrdiff_t>(at + 6),
                            y4m.begin() + static_cast<ptrdiff_t>(at + 6 + luma));
    }
    return planes;
}

bool in_box(int x, int y)
{
    return x >= BOX_X && x < BOX_X + BOX_W && y >= BOX_Y && y < BOX_Y + BOX_H;
}

// PSNR of a Y plane against the card's, over the pixels outside the box
// when `outside_box`, else over all.
double card_psnr(const std::vector<uint8_t>& y, const Picture& card, bool outside_box)
{
    double sum = 0;
    int count = 0;
    for (int row = 0; row < 240; row++) {
        for (int x = 0; x < 256; x++) {
            if (outside_box && in_box(x, row)) {
                continue;
            }
            const double d = y[static_cast<size_t>(row) * 256 + x] - card.y[static_cast<size_t>(row) * 256 + x];
            sum += d * d;
            count++;
        }
    }
    return 10 * log10(255.0 * 255.0 / (sum / count + 1e-9));
}

double box_mean(const std::vector<uint8_t>& y)
{
    double sum = 0;
    for (int row = BOX_Y; row < BOX_Y + BOX_H; row++) {
        for (int x = BOX_X; x < BOX_X + BOX_W; x++) {
            sum += y[static_cast<size_t>(row) * 256 + x];
        }
    }
    return sum / (BOX_W * BOX_H);
}

// The box in the new pictures of frames 10 to 40 and nowhere else, and the
// rest of every picture as close to the card as the original's decoding,
// within 1 dB.
void expect_box_and_quality(const std::string& orig_y4m, const std::string& new_y4m)
{
    const std::vector<std::vector<uint8_t>> was = lumas(orig_y4m), now = lumas(new_y4m);
    ASSERT_EQ(was.size(), static_cast<size_t>(FRAMES));
    ASSERT_EQ(now.size(), static_cast<size_t>(FRAMES));
    for (int f = 0; f < FRAMES; f++) {
        const bool boxed = f >= FIRST_BOXED && f <= LAST_BOXED;
        const Picture card = test_card(static_cast<uint32_t>(f));
        EXPECT_GE(card_psnr(now[f], card, boxed), card_psnr(was[f], card, boxed) - 1) << "frame " << f;
        if (boxed) {
            EXPECT_GT(box_mean(now[f]), 220) << "frame " << f << ": no box";
            EXPECT_LT(box_mean(was[f]), 150) << "frame " << f << ": the card is bright there already";
        } else {
            EXPECT_NEAR(box_mean(now[f]), box_mean(was[f]), 2) << "frame " << f << ": a box where none was drawn";
        }
    }
}

class RoundTrip : public testing::TestWithParam<Case> {};

TEST_P(RoundTrip, TwoBoxedMoviesGoBackInOneRunAndReadBackByteForByte)
{
    const SourceKind& kind = GetParam().kind;
    const bool stereo = GetParam().stereo;
    TempFolder folder;
    const std::string at = folder.path();

    std::vector<std::string> options = kind.options;
    const std::string movie = std::string("--movie=frames=") + std::to_string(FRAMES) + ",content=testcard";
    options.insert(options.end(), 2, movie + (stereo ? ",stereo" : ""));
    const MakerOutput made = run_maker(folder, "disc", options);
    ASSERT_EQ(made.movies.size(), 2u);
    // The source as tammix takes it, and its sectors as a plain image.
    std::string source = kind.sector_size == 2048 ? "disc.iso" : "disc.cue";
    std::string sectors = kind.sector_size == 2048 ? "disc.iso" : "disc.bin";
    if (kind.chd) {
        source = "disc.chd";
        sectors = "extracted.bin";
        ProcessResult chd = run(at, CHDMAN_BIN, {"createcd", "-i", "disc.cue", "-o", source});
        ASSERT_EQ(chd.status, 0) << chd.err;
        ProcessResult bin = run(at, CHDMAN_BIN, {"extractcd", "-i", source, "-o", "extracted.cue", "-ob", sectors});
        ASSERT_EQ(bin.status, 0) << bin.err;
    }

    std::vector<std::string> put = {"--cdrom=" + source, "out.cue"};
    for (int k = 1; k <= 2; k++) {
        const std::string n = std::to_string(k), orig = "ORIG" + n + ".MIX", fresh = "NEW" + n + ".MIX";
        ASSERT_NO_FATAL_FAILURE(convert(at, source, orig, made.movies[k - 1].block, stereo));
        ProcessResult r = run(at, MIXDECODE_BIN, {orig, "--y4m=orig" + n + ".y4m"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The first movie edited by ffmpeg, the second by mixencode's own
        // --vf in the same run as its encoding.
        std::string input = "orig" + n + ".y4m";
        std::vector<std::string> encode = {"--like=" + orig, "--sound-from=" + orig};
        if (k == 1) {
            r = run(at, FFMPEG_BIN,
                    {"-v", "error", "-i", input, "-vf", box_filter(), "-pix_fmt", "yuv420p", "-color_range", "pc",
                     "-strict", "-1", "edited" + n + ".y4m"});
            ASSERT_EQ(r.status, 0) << r.err;
            input = "edited" + n + ".y4m";
        } else {
            encode.push_back("--vf=" + box_filter());
        }
        encode.insert(encode.end(), {input, fresh});
        r = run(at, MIXENCODE_BIN, encode);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << "the edited pictures are taken as they are";
        put.push_back(std::to_string(made.movies[k - 1].block) + "=" + fresh);
    }
    ProcessResult r = run(at, MIXPUT_BIN, put);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    std::vector<SectorPlace> places;
    for (int k = 1; k <= 2; k++) {
        const std::string n = std::to_string(k), fresh = "NEW" + n + ".MIX";
        // Converted from the copy under the same name, in a folder of its
        // own: the MIX header holds the file's name.
        ASSERT_EQ(mkdir((folder / ("check" + n)).c_str(), 0755), 0);
        ASSERT_NO_FATAL_FAILURE(convert(folder / ("check" + n), "../out.cue", fresh, made.movies[k - 1].block, stereo));
        ASSERT_EQ(read_file(folder / ("check" + n + "/" + fresh)), read_file(folder / fresh)) << fresh;

        const std::vector<uint64_t> was = stream_ends(folder / ("ORIG" + n + ".MIX")),
                                    now = stream_ends(folder / fresh);
        ASSERT_EQ(now.size(), was.size());
        for (size_t f = 0; f < now.size(); f++) {
            ASSERT_LE(now[f], was[f]) << fresh << ": frame " << f << " comes later off the disc";
        }
        places.push_back({made.movies[k - 1].block, static_cast<int32_t>((was.back() + 2047) / 2048)});

        r = run(at, MIXDECODE_BIN, {"check" + n + "/" + fresh, "--y4m=new" + n + ".y4m"});
        ASSERT_EQ(r.status, 0) << r.err;
        expect_box_and_quality(folder / ("orig" + n + ".y4m"), folder / ("new" + n + ".y4m"));
    }
    expect_only_places_changed(read_file(folder / sectors),
                               read_file(folder / (kind.sector_size == 2048 ? "out.iso" : "out.bin")), kind.sector_size,
                               0, places);
}

const SourceKind MODE1 = {"cue_mode1", {}, false, 2352};
const SourceKind MODE2 = {"cue_mode2_form1", {"--mode=mode2"}, false, 2352};
const SourceKind CHD = {"chd", {}, true, 2352};
const SourceKind ISO = {"iso", {"--format=iso"}, false, 2048};

INSTANTIATE_TEST_SUITE_P(Sources, RoundTrip,
                         testing::Values(Case{MODE1, false}, Case{MODE1, true}, Case{MODE2, false}, Case{MODE2, true},
                                         Case{CHD, false}, Case{CHD, true}, Case{ISO, false}, Case{ISO, true}),
                         case_name);

}  // namespace
