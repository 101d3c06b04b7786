// SPDX-License-Identifier: GPL-3.0-or-later
// tammix-mixenc: writes a test movie, a Tamsel stream of RAINBOW pictures
// and ADPCM sound, as a plain ISO image whose first sector the stream
// starts at. tammix converts it like any disc.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/decimal.h"
#include "base/version.h"
#include "codec/adpcm_encoder.h"
#include "codec/strip_encoder.h"
#include "codec/strip_format.h"
#include "options/command_line.h"
#include "test_content.h"

namespace {

const char USAGE[] = "usage: tammix-mixenc [--frames=N] [--strips=S] [--scale=Q] [--sound=none|mono|stereo]\n"
                     "                     [--audio=BYTES] [--rate=HZ] [--hz=HZ] [--cycle=C]\n"
                     "                     [--palette] OUT.iso\n"
                     "       tammix-mixenc -h, --help | -V, --version\n"
                     "Writes a test movie (N frames of S strips at quantiser scale Q, a sine of\n"
                     "HZ sampled at rate HZ, BYTES of ADPCM a frame) as a plain ISO image;\n"
                     "with --cycle the pictures repeat every C frames (quicker for long movies);\n"
                     "with --palette each picture's first strip is a run-length palette strip.\n"
                     "Defaults: 10 frames, 15 strips, scale 4, mono, 1052 bytes, 15734 Hz, 1000 Hz.\n";

struct MovieRequest {
    unsigned long frames = 10, strips = 15, scale = 4, audio = 1052, rate = 15734, hz = 1000, cycle = 0;
    std::string sound = "mono";
    bool palette = false;
    const char* out_path = nullptr;
};

enum MixencOption { FRAMES, STRIPS, SCALE, AUDIO, RATE, HZ, CYCLE, SOUND, PALETTE };

// In the order of MixencOption: a row's place is its id.
const OptionSpec OPTIONS[] = {
    {"frames", "N", FRAMES},       {"strips", "S", STRIPS}, {"scale", "Q", SCALE}, {"audio", "BYTES", AUDIO},
    {"rate", "HZ", RATE},          {"hz", "HZ", HZ},        {"cycle", "C", CYCLE}, {"sound", "none|mono|stereo", SOUND},
    {"palette", nullptr, PALETTE}, {nullptr, nullptr, 0},
};

std::string take_option(MovieRequest& m, int id, const char* value)
{
    if (id == SOUND) {
        m.sound = value;
        return "";
    }
    if (id == PALETTE) {
        m.palette = true;
        return "";
    }
    unsigned long* numbers[] = {&m.frames, &m.strips, &m.scale, &m.audio, &m.rate, &m.hz, &m.cycle};
    if (!read_whole_number(value, 0xFFFFFFFFul, numbers[id]))
        return std::string("--") + OPTIONS[id].name + " needs a number, not '" + value + "'";
    return "";
}

// The whole request, once read: an empty answer, or why it cannot be made.
std::string check_request(const MovieRequest& m)
{
    const bool stereo = m.sound == "stereo";
    if (m.sound != "none" && m.sound != "mono" && !stereo)
        return "--sound needs none, mono or stereo, not '" + m.sound + "'";
    if (m.scale > 15)
        return "--scale needs a scale from 0 to 15";
    if (m.strips < 1 || m.strips > 30)
        return "--strips needs 1 to 30 strips";
    if (m.audio % 2 != 0 || m.audio > 65535 || (stereo && m.audio % 4 != 0))
        return "--audio needs an even number of bytes up to 65534 (a multiple of 4 with stereo)";
    return "";
}

CommandLineEnd read_options(int argc, char** argv, MovieRequest& m)
{
    const CommandLineForm form = {
        "tammix-mixenc", "tammix-mixenc (tammix) " TAMMIX_VERSION, OPTIONS, OptionOrder::anywhere, USAGE, nullptr};
    std::vector<const char*> outs;
    const CommandLineEnd end = read_command_line(
        argc, argv, form, [&](int id, const char* value) { return take_option(m, id, value); }, &outs);
    if (!end.run)
        return end;
    if (outs.size() != 1)
        return usage_error("tammix-mixenc", outs.empty() ? "no OUT.iso given" : "more than one OUT.iso given");
    m.out_path = outs[0];
    const std::string why = check_request(m);
    return why.empty() ? end : usage_error("tammix-mixenc", why);
}

void put16(std::vector<uint8_t>& out, size_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The chunk with its first strip replaced by an F0 strip: 16 lines of
// colour indices 1 to 15 in runs of 16 pixels, then index 0 to the end.
std::vector<uint8_t> with_palette_strip(const std::vector<uint8_t>& chunk)
{
    // The first strip in the correct convention: header, size, guard bytes.
    const size_t first_size = STRIP_HEADER_SIZE + ((chunk[2] << 8) | chunk[3]) + STRIP_GUARD_BYTES;
    std::vector<uint8_t> out = {STRIP_MARKER, STRIP_PALETTE_4, 0, 0};
    for (int line = 0; line < 16; line++) {
        for (int index = 1; index < 16; index++) {
            out.push_back(static_cast<uint8_t>(index << 4));
            out.push_back(15);  // run 15 + 1
        }
        out.push_back(0x00);  // index 0, run field 0:
        out.push_back(15);    // 16 pixels
    }
    const size_t size = out.size() - STRIP_HEADER_SIZE + 2;
    out[2] = static_cast<uint8_t>(size >> 8);
    out[3] = static_cast<uint8_t>(size);
    // Zeros as the DCT strips end, so that the converter's segment count
    // (4 + size bytes, then up to an FF) finds the next header too.
    out.insert(out.end(), STRIP_DUMMY_WORD_BYTES + STRIP_GUARD_BYTES, 0);
    out.insert(out.end(), chunk.begin() + first_size, chunk.end());
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    MovieRequest request;
    const CommandLineEnd end = read_options(argc, argv, request);
    if (!end.run)
        return end.status;
    const unsigned long frames = request.frames, strips = request.strips, scale = request.scale, rate = request.rate,
                        hz = request.hz, cycle = request.cycle;
    const bool stereo = request.sound == "stereo", palette = request.palette;
    const unsigned long audio = request.sound == "none" ? 0 : request.audio;
    const char* out_path = request.out_path;
    FILE* out = fopen(out_path, "wb");
    if (!out) {
        perror(out_path);
        return 1;
    }
    AdpcmChannel channels[2];
    uint64_t sample = 0;
    uint64_t written = 0;
    const unsigned channel_count = stereo ? 2 : 1;
    std::vector<std::vector<uint8_t>> cached;  // the encoded pictures of a cycle
    for (unsigned long f = 1; f <= frames; f++) {
        const unsigned long picture = cycle ? (f - 1) % cycle + 1 : f;
        std::vector<uint8_t> video;
        if (cycle && f > cycle) {
            video = cached[picture - 1];
        } else {
            video = encode_picture(test_picture(static_cast<uint32_t>(picture), static_cast<int>(strips)),
                                   static_cast<int>(scale));
            if (cycle)
                cached.push_back(video);
        }
        if (palette)
            video = with_palette_strip(video);
        if (video.size() > 65535) {
            fprintf(stderr, "tammix-mixenc: frame %lu takes %zu bytes, more than a chunk holds\n", f, video.size());
            return 1;
        }
        // Each channel's codes for this frame: 2 a byte.
        const size_t per_channel = audio / channel_count;
        std::vector<uint8_t> coded[2];
        for (unsigned c = 0; c < channel_count; c++) {
            std::vector<int16_t> pcm(2 * per_channel);
            for (size_t i = 0; i < pcm.size(); i++) {
                // The right channel a fifth higher, so the two differ.
                const double tone = static_cast<double>(hz) * (c == 0 ? 1.0 : 1.5);
                pcm[i] = test_sine(sample + i, tone, static_cast<double>(rate));
            }
            coded[c] = adpcm_encode(channels[c], pcm.data(), pcm.size());
        }
        sample += 2 * per_channel;
        std::vector<uint8_t> record;
        put16(record, video.size());
        put16(record, audio);
        record.insert(record.end(), video.begin(), video.end());
        if (stereo) {
            // Groups of 4 bytes: 2 of the left channel, 2 of the right.
            for (size_t g = 0; g < per_channel; g += 2) {
                for (unsigned c = 0; c < 2; c++) {
                    record.push_back(coded[c][g]);
                    record.push_back(coded[c][g + 1]);
                }
            }
        } else if (audio) {
            record.insert(record.end(), coded[0].begin(), coded[0].end());
        }
        if (fwrite(record.data(), 1, record.size(), out) != record.size()) {
            perror(out_path);
            return 1;
        }
        written += record.size();
    }
    // Whole sectors, and one more so the converter's read-ahead finds one.
    const uint64_t padding = (2048 - written % 2048) % 2048 + 2048;
    const std::vector<uint8_t> zeros(padding, 0);
    if (fwrite(zeros.data(), 1, zeros.size(), out) != zeros.size() || fclose(out) != 0) {
        perror(out_path);
        return 1;
    }
    printf("block=0 frames=%lu\n", frames);
    return 0;
}
