// SPDX-License-Identifier: GPL-3.0-or-later
// Sound through FFmpeg's libraries, the ADPCM encoder and our decoder: a
// sine and the speech of Debian's alsa-utils, made the chip's rate by
// libswresample, come back close to what the encoder was given.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "codec/adpcm_decoder.h"
#include "codec/adpcm_encoder.h"
#include "mixencode/media_input.h"
#include "temp_folder.h"

namespace {

// A mono 16-bit WAV file of samples at rate.
void write_wav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate)
{
    std::vector<unsigned char> f;
    auto u32 = [&f](uint32_t v) {
        for (int i = 0; i < 4; i++)
            f.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto text = [&f](const char* t) { f.insert(f.end(), t, t + 4); };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    text("RIFF");
    u32(36 + data);
    text("WAVE");
    text("fmt ");
    u32(16);
    u32(1 | (1u << 16));  // PCM, one channel
    u32(rate);
    u32(rate * 2);
    u32(2 | (16u << 16));  // block 2, 16 bits
    text("data");
    u32(data);
    for (int16_t s : samples) {
        f.push_back(static_cast<unsigned char>(s & 0xFF));
        f.push_back(static_cast<unsigned char>((s >> 8) & 0xFF));
    }
    write_file(path, f);
}

// All of a file's sound at the chip's rate of code 3, mono.
std::vector<int16_t> read_sound(const std::string& path)
{
    media_log_start();
    AudioInput in;
    bool no_stream = false;
    std::string why;
    EXPECT_TRUE(audio_open(in, path, 1, adpcm_rate(3), 1, 1, no_stream, why)) << why;
    std::vector<int16_t> all;
    std::vector<int16_t> piece(1024);
    while (!in.ended || in.first < in.samples.size()) {
        EXPECT_TRUE(audio_take(in, piece.data(), piece.size(), why)) << why;
        all.insert(all.end(), piece.begin(), piece.end());
        if (in.padded > 0)
            break;
    }
    all.resize(all.size() - in.padded);
    audio_close(in);
    return all;
}

double snr_db(const std::vector<int16_t>& reference, const std::vector<int16_t>& got)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < reference.size(); i++) {
        signal += static_cast<double>(reference[i]) * reference[i];
        noise += static_cast<double>(reference[i] - got[i]) * (reference[i] - got[i]);
    }
    return 10 * log10(signal / noise);
}

double round_trip_snr(const std::vector<int16_t>& pcm)
{
    std::vector<int16_t> even(pcm.begin(), pcm.begin() + static_cast<ptrdiff_t>(pcm.size() & ~size_t(1)));
    AdpcmChannel encoder, decoder;
    const std::vector<uint8_t> coded = adpcm_encode(encoder, even.data(), even.size());
    std::vector<int16_t> decoded(even.size());
    adpcm_decode(decoder, AdpcmModel::chip, coded.data(), coded.size(), decoded.data());
    return snr_db(even, decoded);
}

TEST(SoundInput, ASineAt44100HzComesBackAbove30Db)
{
    TempFolder folder;
    std::vector<int16_t> sine(44100 * 2);
    for (size_t n = 0; n < sine.size(); n++)
        sine[n] = static_cast<int16_t>(lround(12000 * sin(2 * acos(-1.0) * 440 * static_cast<double>(n) / 44100)));
    write_wav(folder / "sine.wav", sine, 44100);
    const std::vector<int16_t> resampled = read_sound(folder / "sine.wav");
    // Two seconds at 2,250,000 / 143 Hz.
    EXPECT_NEAR(static_cast<double>(resampled.size()), 2 * 2250000.0 / 143, 40);
    const double snr = round_trip_snr(resampled);
    printf("sine 440 Hz from 44100 Hz: SNR %.2f dB\n", snr);
    EXPECT_GE(snr, 30);
}

TEST(SoundInput, TenSecondsAtAnyRateLastTenSeconds)
{
    // Down to a few Hz, below which libswresample gives next to nothing
    // (the program says so: program_test's SoundCutShortIsToldTruly).
    TempFolder folder;
    for (const uint32_t rate : {7u, 1000u, 8000u, 44100u, 96000u}) {
        SCOPED_TRACE(rate);
        write_wav(folder / "ten.wav", std::vector<int16_t>(10 * rate, 1000), rate);
        const std::vector<int16_t> resampled = read_sound(folder / "ten.wav");
        EXPECT_NEAR(static_cast<double>(resampled.size()), 10 * 2250000.0 / 143, 2250000.0 / 143 / 100);
    }
}

TEST(SoundInput, SpeechComesBackClose)
{
    for (const char* name : {"Front_Center.wav", "Rear_Left.wav", "Side_Right.wav"}) {
        const std::string path = std::string("/usr/share/sounds/alsa/") + name;
        FILE* probe = fopen(path.c_str(), "rb");
        if (!probe)
            GTEST_SKIP() << path << " is missing (Debian package alsa-utils)";
        fclose(probe);
        const std::vector<int16_t> speech = read_sound(path);
        ASSERT_GT(speech.size(), 10000u);
        const double snr = round_trip_snr(speech);
        printf("%s: SNR %.2f dB\n", name, snr);
        EXPECT_GE(snr, 20) << name;
    }
}

}  // namespace
