// SPDX-License-Identifier: GPL-3.0-or-later
// The scan tells stereo from mono by the sound itself: movies of real
// speech (alsa-utils' voice samples) encoded by mixencode in mono and in
// stereo, their streams laid on an ISO image, scanned, and the printed
// command converted: its MIX file is stereo where the movie is.
#include <gtest/gtest.h>

#include <stdint.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scan_fixture.h"

namespace {

const char SOUNDS[] = "/usr/share/sounds/alsa/";

uint32_t le(const std::vector<unsigned char>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) {
        v = v << 8 | b[at + static_cast<size_t>(i)];
    }
    return v;
}

// The Tamsel stream of a MIX file: each frame's record of its video piece
// and its sound, the two channel pieces of a stereo file joined back into
// 4-byte groups. With `chunk`, the sound is dealt out again in chunks of
// that many bytes a frame.
std::vector<unsigned char> stream_of(const std::vector<unsigned char>& mix, size_t chunk)
{
    const bool stereo = (mix[39] & 0x80) != 0;
    size_t data = 2048 * le(mix, 40, 4);
    std::vector<std::vector<unsigned char>> pieces(3);
    std::vector<unsigned char> stream;
    std::vector<std::vector<unsigned char>> videos, audios;
    auto flush = [&]() {
        if (pieces[2].empty() && pieces[0].empty()) {
            return;
        }
        std::vector<unsigned char> audio = pieces[0];
        if (stereo) {
            audio.clear();
            for (size_t g = 0; g + 1 < pieces[0].size(); g += 2) {
                audio.insert(audio.end(), {pieces[0][g], pieces[0][g + 1], pieces[1][g], pieces[1][g + 1]});
            }
        }
        videos.push_back(pieces[2]);
        audios.push_back(audio);
        for (auto& p : pieces) {
            p.clear();
        }
    };
    for (size_t at = 52;; at += 4) {
        const uint32_t size = le(mix, at, 2), kind = le(mix, at + 2, 2);
        if (kind == 5) {
            break;
        }
        if (kind == 3) {
            flush();
        }
        if (kind >= 1 && kind <= 3) {
            pieces[kind == 3 ? 2 : kind - 1].assign(mix.begin() + static_cast<long>(data),
                                                    mix.begin() + static_cast<long>(data + size));
        }
        if (kind >= 1 && kind <= 4) {
            data += size;
        }
    }
    flush();
    if (chunk != 0) {
        std::vector<unsigned char> all;
        for (const auto& a : audios) {
            all.insert(all.end(), a.begin(), a.end());
        }
        for (size_t i = 0; i < audios.size(); i++) {
            audios[i].assign(all.begin() + static_cast<long>(i * chunk),
                             all.begin() + static_cast<long>((i + 1) * chunk));
        }
    }
    for (size_t i = 0; i < videos.size(); i++) {
        const size_t v = videos[i].size(), a = audios[i].size();
        stream.insert(stream.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                     static_cast<unsigned char>(a), static_cast<unsigned char>(a >> 8)});
        stream.insert(stream.end(), videos[i].begin(), videos[i].end());
        stream.insert(stream.end(), audios[i].begin(), audios[i].end());
    }
    return stream;
}

struct SpeechCase {
    const char* name;
    std::vector<std::string> ffmpeg;  // makes speech.wav from the samples
    const char* sound;                // mixencode's --sound
    size_t chunk;                     // the sound dealt out again in chunks of this size; 0: as encoded
    bool stereo;
};

std::ostream& operator<<(std::ostream& os, const SpeechCase& c)
{
    return os << c.name;
}

class Speech : public testing::TestWithParam<SpeechCase> {};

TEST_P(Speech, TheCommandIsStereoWhereTheSoundIs)
{
    const SpeechCase& c = GetParam();
    if (access("/usr/bin/ffmpeg", X_OK) != 0 || access((std::string(SOUNDS) + "Front_Left.wav").c_str(), R_OK) != 0) {
        GTEST_SKIP() << "ffmpeg or alsa-utils' sounds are not installed";
    }
    TempFolder folder;
    std::vector<std::string> wav = {"ffmpeg", "-v", "error", "-y"};
    wav.insert(wav.end(), c.ffmpeg.begin(), c.ffmpeg.end());
    wav.push_back("speech.wav");
    ProcessResult r = run_process(wav, folder.path());
    ASSERT_EQ(r.status, 0) << r.err;
    r = run_process({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=256x240:rate=15", "-t", "3",
                     "-pix_fmt", "yuv420p", "card.y4m"},
                    folder.path());
    ASSERT_EQ(r.status, 0) << r.err;
    r = run_process({MIXENCODE_BIN, "--audio=speech.wav", std::string("--sound=") + c.sound, "card.y4m", "SPEECH.MIX"},
                    folder.path());
    ASSERT_EQ(r.status, 0) << r.err;

    // The stream from sector 16 of an ISO image, as a disc holds a movie.
    std::vector<unsigned char> image(16 * 2048, 0);
    const std::vector<unsigned char> stream = stream_of(read_file(folder / "SPEECH.MIX"), c.chunk);
    image.insert(image.end(), stream.begin(), stream.end());
    image.resize((image.size() / 2048 + 4) * 2048, 0);
    write_file(folder / "speech.iso", image);

    r = run_tammix(folder.path(), {"--cdrom=speech.iso", "--scan"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Listed> rows = table_rows(r.out);
    ASSERT_EQ(rows.size(), 1u) << r.out;
    EXPECT_EQ(rows[0].block, 16);
    EXPECT_EQ(rows[0].command.size() > 3 && rows[0].command.compare(rows[0].command.size() - 3, 3, " 11") == 0,
              c.stereo)
        << rows[0].command;
    EXPECT_EQ(r.out.find("could also be stereo"), std::string::npos) << r.out;

    // The printed command converts it in the sound's own mode.
    ProcessResult run = run_printed(folder.path(), rows[0].command);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<unsigned char> mix = read_file(folder / "MOVIE1.MIX");
    ASSERT_GT(mix.size(), 40u);
    EXPECT_EQ((mix[39] & 0x80) != 0, c.stereo);
}

const std::string S = SOUNDS;

INSTANTIATE_TEST_SUITE_P(
    Voices, Speech,
    testing::Values(SpeechCase{"mono", {"-i", S + "Front_Center.wav"}, "mono", 0, false},
                    // Chunks of whole 4-byte groups, which could be stereo.
                    SpeechCase{"mono_in_whole_groups", {"-i", S + "Front_Center.wav"}, "mono", 524, false},
                    SpeechCase{"stereo_two_voices",
                               {"-i", S + "Front_Left.wav", "-i", S + "Front_Right.wav", "-filter_complex",
                                "[0:a][1:a]amerge=inputs=2[a]", "-map", "[a]"},
                               "stereo",
                               0,
                               true},
                    SpeechCase{"stereo_one_voice_on_both", {"-i", S + "Front_Center.wav"}, "stereo", 0, true}),
    [](const testing::TestParamInfo<SpeechCase>& info) { return std::string(info.param.name); });

}  // namespace
