// SPDX-License-Identifier: GPL-3.0-or-later
// An edit through a real export keeps the original's bytes where it left
// the pictures alone: a movie (the maker's test card off a disc through
// tammix, or a pan over a photograph encoded by mixencode, whose strips
// after the first keep the tables), decoded by mixdecode, a box drawn by
// ffmpeg on frames 10 to 40, exported losslessly (FFV1 in Matroska) or for
// watching (H.264 at CRF 18 in MP4), and encoded by mixencode --like. Every
// frame away from the box keeps its video chunk byte for byte from the
// lossless export, at least 90% of them from the H.264 one; the boxed
// frames are encoded anew, and the new movie decodes without a fault.
// --reencode-all keeps nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mix/mix_pieces.h"
#include "programs.h"

namespace {

constexpr int FRAMES = 60;
constexpr int FIRST_BOXED = 10, LAST_BOXED = 40;
// The strips the box (lines 176 to 215) is on.
constexpr size_t BOX_STRIPS_FIRST_LINE = 176, BOX_STRIPS_END_LINE = 224;
const char PHOTO[] = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";

ProcessResult run(const std::string& cwd, const char* program, std::vector<std::string> args)
{
    args.insert(args.begin(), program);
    return run_process(args, cwd);
}

// Every frame's video chunk.
std::vector<std::vector<uint8_t>> video_chunks(const std::string& mix)
{
    MixPieces m;
    std::vector<std::vector<uint8_t>> chunks;
    EXPECT_TRUE(mix_pieces_open(m, open(mix.c_str(), O_RDONLY | O_CLOEXEC))) << mix;
    MixFrame f;
    while (mix_pieces_next(m, f)) {
        chunks.emplace_back(f.video_size);
        EXPECT_TRUE(mix_pieces_read(m, f.video_offset, f.video_size, chunks.back().data()));
    }
    mix_pieces_close(m);
    return chunks;
}

// The Y planes of a Y4M file of 256 x 240 pictures, as mixdecode writes it.
std::vector<std::vector<uint8_t>> lumas(const std::string& path)
{
    const std::vector<unsigned char> y4m = read_file(path);
    const size_t luma = 256u * 240, frame = 6 + luma * 3 / 2;
    std::vector<std::vector<uint8_t>> planes;
    size_t at = 0;
    while (at < y4m.size() && y4m[at] != '\n')
        at++;
    for (at++; at + frame <= y4m.size(); at += frame)
        planes.emplace_back(y4m.begin() + static_cast<ptrdiff_t>(at + 6),
                            y4m.begin() + static_cast<ptrdiff_t>(at + 6 + luma));
    return planes;
}

// Every frame's sound pieces, both channels one after the other.
std::vector<std::vector<uint8_t>> sound_pieces(const std::string& mix)
{
    MixPieces m;
    std::vector<std::vector<uint8_t>> pieces;
    EXPECT_TRUE(mix_pieces_open(m, open(mix.c_str(), O_RDONLY | O_CLOEXEC))) << mix;
    MixFrame f;
    while (mix_pieces_next(m, f)) {
        pieces.emplace_back();
        for (int c = 0; c < 2; c++) {
            std::vector<uint8_t> piece(f.sound_size[c]);
            EXPECT_TRUE(mix_pieces_read(m, f.sound_offset[c], f.sound_size[c], piece.data()));
            pieces.back().insert(pieces.back().end(), piece.begin(), piece.end());
        }
    }
    mix_pieces_close(m);
    return pieces;
}

// The original movie, ORIG.MIX in the folder.
void make_original(const TempFolder& folder, bool photo)
{
    const std::string at = folder.path();
    if (!photo) {
        const MakerOutput made =
            run_maker(folder, "disc", {"--movie=frames=" + std::to_string(FRAMES) + ",content=testcard"});
        ASSERT_EQ(made.movies.size(), 1u);
        const ProcessResult r = run_tammix(
            at, {"--cdrom=disc.cue", "ORIG.MIX", std::to_string(made.movies[0].block), std::to_string(FRAMES), "15"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        return;
    }
    ProcessResult r = run(at, FFMPEG_BIN,
                          {"-v", "error", "-loop", "1", "-i", PHOTO, "-vf",
                           "scale=512:512,crop=256:240:x='t*30':y=100,format=yuvj420p", "-frames:v",
                           std::to_string(FRAMES), "-r", "15", "-c:v", "ffv1", "photo.mkv"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(at, MIXENCODE_BIN, {"--sound=none", "--size=700000", "photo.mkv", "ORIG.MIX"});
    ASSERT_EQ(r.status, 0) << r.err;
}

struct Export {
    const char* name;
    std::vector<std::string> codec;  // ffmpeg's options
    const char* file;
    int least_percent;  // of the frames away from the box kept whole
};

struct Case {
    bool photo;
    Export out;
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << (c.photo ? "photo " : "test card ") << c.out.name;
}

class KeptStrips : public testing::TestWithParam<Case> {};

TEST_P(KeptStrips, FramesAwayFromTheEditKeepTheirBytes)
{
    const Case& c = GetParam();
    TempFolder folder;
    const std::string at = folder.path();
    ASSERT_NO_FATAL_FAILURE(make_original(folder, c.photo));
    ProcessResult r = run(at, MIXDECODE_BIN, {"ORIG.MIX", "--y4m=orig.y4m"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> edit = {"-v",
                                     "error",
                                     "-i",
                                     "orig.y4m",
                                     "-vf",
                                     "drawbox=x=16:y=176:w=224:h=40:color=white:t=fill:enable='between(n," +
                                         std::to_string(FIRST_BOXED) + "," + std::to_string(LAST_BOXED) + ")'"};
    edit.insert(edit.end(), c.out.codec.begin(), c.out.codec.end());
    edit.push_back(c.out.file);
    r = run(at, FFMPEG_BIN, edit);
    ASSERT_EQ(r.status, 0) << r.err;

    const std::vector<std::string> sound =
        c.photo ? std::vector<std::string>() : std::vector<std::string>{"--sound-from=ORIG.MIX"};
    std::vector<std::string> encode = {"--like=ORIG.MIX", c.out.file, "NEW.MIX"};
    encode.insert(encode.begin() + 1, sound.begin(), sound.end());
    r = run(at, MIXENCODE_BIN, encode);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" strips kept ("), std::string::npos) << r.out;

    const std::vector<std::vector<uint8_t>> was = video_chunks(at + "/ORIG.MIX"), now = video_chunks(at + "/NEW.MIX");
    ASSERT_EQ(was.size(), static_cast<size_t>(FRAMES));
    ASSERT_EQ(now.size(), was.size());
    int away = 0, kept = 0;
    for (int f = 0; f < FRAMES; f++) {
        if (f >= FIRST_BOXED && f <= LAST_BOXED) {
            EXPECT_NE(now[f], was[f]) << "frame " << f << " keeps the original's chunk under the box";
            continue;
        }
        away++;
        kept += now[f] == was[f];
    }
    EXPECT_GE(kept * 100, away * c.out.least_percent) << kept << " of " << away << " frames kept whole";
    const std::string whole = "(" + std::to_string(kept) + " frames whole)";
    EXPECT_NE(r.out.find(whole), std::string::npos) << r.out;

    // The kept strips decode as they did, beside those encoded anew: the
    // frames kept whole, and from the lossless export every line of the
    // boxed frames outside the box's strips.
    r = run(at, MIXDECODE_BIN, {"NEW.MIX", "--y4m=new.y4m"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::vector<uint8_t>> shown = lumas(at + "/orig.y4m"), again = lumas(at + "/new.y4m");
    ASSERT_EQ(shown.size(), was.size());
    ASSERT_EQ(again.size(), was.size());
    for (int f = 0; f < FRAMES; f++) {
        const bool boxed = f >= FIRST_BOXED && f <= LAST_BOXED;
        if (now[f] == was[f]) {
            EXPECT_EQ(again[f], shown[f]) << "frame " << f << " kept whole decodes otherwise";
        }
        if (!boxed || c.out.least_percent < 100) {
            continue;
        }
        for (size_t line = 0; line < 240; line++) {
            if (line < BOX_STRIPS_FIRST_LINE || line >= BOX_STRIPS_END_LINE) {
                ASSERT_TRUE(std::equal(again[f].begin() + line * 256, again[f].begin() + line * 256 + 256,
                                       shown[f].begin() + line * 256))
                    << "frame " << f << " line " << line;
            }
        }
    }

    encode.insert(encode.begin(), "--reencode-all");
    encode.back() = "ALL.MIX";
    r = run(at, MIXENCODE_BIN, encode);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("; 0 strips kept (0 frames whole), 900 encoded anew"), std::string::npos) << r.out;
}

// A MIX file is an input too, decoded by the codec, its sound copied:
// the movie given as its own edit comes back strip for strip, from a file
// or a pipe; --audio gives new sound under the same pictures.
TEST(MixInput, TheMovieAsItsOwnEditComesBackAsItWas)
{
    TempFolder folder;
    const std::string at = folder.path();
    ASSERT_NO_FATAL_FAILURE(make_original(folder, false));
    ProcessResult r = run(at, MIXENCODE_BIN, {"--like=ORIG.MIX", "ORIG.MIX", "SELF.MIX"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("; 900 strips kept (60 frames whole), 0 encoded anew\n"), std::string::npos) << r.out;
    EXPECT_EQ(video_chunks(at + "/SELF.MIX"), video_chunks(at + "/ORIG.MIX"));
    EXPECT_EQ(sound_pieces(at + "/SELF.MIX"), sound_pieces(at + "/ORIG.MIX"));

    r = run_process({"sh", "-c", std::string(MIXENCODE_BIN) + " --like=ORIG.MIX - PIPE.MIX < ORIG.MIX"}, at);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(video_chunks(at + "/PIPE.MIX"), video_chunks(at + "/ORIG.MIX"));

    r = run(at, FFMPEG_BIN, {"-v", "error", "-f", "lavfi", "-i", "sine=f=300:d=4", "dub.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(at, MIXENCODE_BIN, {"--like=ORIG.MIX", "--audio=dub.wav", "ORIG.MIX", "DUB.MIX"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(video_chunks(at + "/DUB.MIX"), video_chunks(at + "/ORIG.MIX"));
    EXPECT_NE(sound_pieces(at + "/DUB.MIX"), sound_pieces(at + "/ORIG.MIX"));

    r = run(at, MIXENCODE_BIN, {"--sound=stereo", "ORIG.MIX", "STEREO.MIX"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mixencode: ORIG.MIX: is a MIX file, whose sound is copied as it is: give --audio for sound of "
                     "another mode\n");
}

// An edit that costs more than the original's strips did: the bytes come
// from the kept strips of the frames with a change, which are encoded anew
// whole, and the frames away from it still keep theirs.
TEST(KeptStripsBudget, AnEditTooDearForTheKeptStripsTakesTheirFramesBytes)
{
    TempFolder folder;
    const std::string at = folder.path();
    ASSERT_NO_FATAL_FAILURE(make_original(folder, false));
    ProcessResult r = run(at, MIXDECODE_BIN, {"ORIG.MIX", "--y4m=orig.y4m"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(at, FFMPEG_BIN,
            {"-v", "error", "-i", "orig.y4m", "-f", "lavfi", "-i",
             "nullsrc=s=256x48:r=15,geq=lum='random(1)*120+30':cb=128:cr=128", "-filter_complex",
             "[0][1]overlay=x=0:y=160:shortest=1:enable='between(n," + std::to_string(FIRST_BOXED) + "," +
                 std::to_string(LAST_BOXED) + ")'",
             "-pix_fmt", "yuvj420p", "-c:v", "ffv1", "noisy.mkv"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(at, MIXENCODE_BIN, {"--like=ORIG.MIX", "--sound-from=ORIG.MIX", "noisy.mkv", "NEW.MIX"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "mixencode: the changed strips do not fit beside the strips kept, even at their coarsest: the 31 "
                     "frames with a change are encoded anew whole\n");
    const int away = FRAMES - (LAST_BOXED - FIRST_BOXED + 1);
    EXPECT_NE(r.out.find("; " + std::to_string(away * 15) + " strips kept (" + std::to_string(away) +
                         " frames whole), 465 encoded anew\n"),
              std::string::npos)
        << r.out;
    const std::vector<std::vector<uint8_t>> was = video_chunks(at + "/ORIG.MIX"), now = video_chunks(at + "/NEW.MIX");
    ASSERT_EQ(now.size(), was.size());
    for (int f = 0; f < FRAMES; f++) {
        EXPECT_EQ(now[f] == was[f], f < FIRST_BOXED || f > LAST_BOXED) << "frame " << f;
    }
    r = run(at, MIXDECODE_BIN, {"NEW.MIX", "--y4m=new.y4m"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

const Export LOSSLESS = {"ffv1_mkv", {"-c:v", "ffv1"}, "edited.mkv", 100};
const Export H264 = {"h264_crf18_mp4", {"-c:v", "libx264", "-crf", "18", "-pix_fmt", "yuv420p"}, "edited.mp4", 90};

INSTANTIATE_TEST_SUITE_P(Exports, KeptStrips,
                         testing::Values(Case{false, LOSSLESS}, Case{false, H264}, Case{true, LOSSLESS},
                                         Case{true, H264}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.photo ? "photo_" : "test_card_") + info.param.out.name;
                         });

}  // namespace
