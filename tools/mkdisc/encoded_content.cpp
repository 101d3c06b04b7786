// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoded_content.h"

#include <algorithm>

#include "codec/strip_encoder.h"
#include "test_card.h"
#include "test_content.h"

namespace {

constexpr int SCALE = 4;         // the common quantiser scale
constexpr double RATE = 15734;   // the sound chip's rate for the default code
constexpr double TONE_HZ = 440;  // the left channel; the right a fifth higher

}  // namespace

std::vector<std::vector<uint8_t>> encode_test_card(uint32_t frames)
{
    std::vector<std::vector<uint8_t>> chunks;
    for (uint32_t i = 0; i < frames && i < TEST_CARD_CYCLE; i++) {
        chunks.push_back(encode_picture(test_card(i), SCALE));
    }
    return chunks;
}

void tone_chunk(Tone& tone, bool stereo, uint8_t* out, size_t bytes)
{
    const unsigned channels = stereo ? 2 : 1;
    const size_t per_channel = bytes / channels;
    std::vector<uint8_t> coded[2];
    for (unsigned c = 0; c < channels; c++) {
        std::vector<int16_t> pcm(2 * per_channel);
        for (size_t i = 0; i < pcm.size(); i++) {
            pcm[i] = test_sine(tone.samples + i, c == 0 ? TONE_HZ : TONE_HZ * 1.5, RATE);
        }
        coded[c] = adpcm_encode(tone.channels[c], pcm.data(), pcm.size());
    }
    tone.samples += 2 * per_channel;
    if (!stereo) {
        std::copy(coded[0].begin(), coded[0].end(), out);
        return;
    }
    for (size_t g = 0; g < per_channel; g += 2) {
        for (unsigned c = 0; c < 2; c++) {
            *out++ = coded[c][g];
            *out++ = coded[c][g + 1];
        }
    }
}
