// SPDX-License-Identifier: GPL-3.0-or-later
// tammix-mixenc: writes a test movie, a Tamsel stream of RAINBOW pictures
// and ADPCM sound, as a plain ISO image whose first sector the stream
// starts at. tammix converts it like any disc.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/version.h"
#include "codec/adpcm_encoder.h"
#include "codec/strip_encoder.h"
#include "codec/strip_format.h"
#include "test_content.h"

namespace {

const char USAGE[] = "usage: tammix-mixenc [--frames=N] [--strips=S] [--scale=Q] [--sound=none|mono|stereo]\n"
                     "                     [--audio=BYTES] [--rate=HZ] [--hz=HZ] [--cycle=C]\n"
                     "                     [--palette] OUT.iso\n"
                     "       tammix-mixenc --help | --version\n"
                     "Writes a test movie (N frames of S strips at quantiser scale Q, a sine of\n"
                     "HZ sampled at rate HZ, BYTES of ADPCM a frame) as a plain ISO image;\n"
                     "with --cycle the pictures repeat every C frames (quicker for long movies);\n"
                     "with --palette each picture's first strip is a run-length palette strip.\n"
                     "Defaults: 10 frames, 15 strips, scale 4, mono, 1052 bytes, 15734 Hz, 1000 Hz.\n";

bool number_option(const char* arg, const char* name, unsigned long& value)
{
    const size_t n = strlen(name);
    if (strncmp(arg, name, n) != 0 || arg[n] != '=')
        return false;
    char* end;
    value = strtoul(arg + n + 1, &end, 10);
    if (*end || end == arg + n + 1) {
        fprintf(stderr, "tammix-mixenc: %s needs a number\n", name);
        exit(2);
    }
    return true;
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
    unsigned long frames = 10, strips = 15, scale = 4, audio = 1052, rate = 15734, hz = 1000, cycle = 0;
    std::string sound = "mono";
    bool palette = false;
    const char* out_path = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (number_option(a, "--frames", frames) || number_option(a, "--strips", strips) ||
            number_option(a, "--scale", scale) || number_option(a, "--audio", audio) ||
            number_option(a, "--rate", rate) || number_option(a, "--hz", hz) || number_option(a, "--cycle", cycle))
            continue;
        if (strcmp(a, "--palette") == 0) {
            palette = true;
        } else if (strncmp(a, "--sound=", 8) == 0) {
            sound = a + 8;
        } else if (strcmp(a, "--help") == 0) {
            fputs(USAGE, stdout);
            return fflush(stdout) == 0 ? 0 : 1;
        } else if (strcmp(a, "--version") == 0) {
            fputs("tammix-mixenc (tammix) " TAMMIX_VERSION "\n", stdout);
            return fflush(stdout) == 0 ? 0 : 1;
        } else if (a[0] == '-' || out_path) {
            fputs(USAGE, stderr);
            return 2;
        } else {
            out_path = a;
        }
    }
    const bool stereo = sound == "stereo";
    if (!out_path || scale > 15 || strips < 1 || strips > 30 || (sound != "none" && sound != "mono" && !stereo) ||
        (stereo && audio % 4 != 0) || audio % 2 != 0 || audio > 65535) {
        fputs(USAGE, stderr);
        return 2;
    }
    if (sound == "none")
        audio = 0;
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
