// SPDX-License-Identifier: GPL-3.0-or-later
#include "find/sound_channels.h"

#include <math.h>

#include <vector>

#include "codec/adpcm_decoder.h"

namespace {

// Samples over which the predictor's mean is taken, about 16 ms at the
// usual rate: longer than a period of speech or of a tone, so the sound
// itself averages out and what is left is the wander.
constexpr size_t BLOCK = 256;

// The wrong reading must wander this many times more than the right one,
// and at least this far (of the predictor's 16,384 either side of zero).
// Measured on 16 KB of speech (mono; stereo with two voices, with one on
// both channels, with speech and noise) and of tones, mono and stereo, the
// ratio was 30 or more and the wrong reading's wander 2,800 or more; on
// random bytes the ratio was 1.1.
constexpr double RATIO = 4;
constexpr double LEAST_WANDER = 1000;

// The root mean square of the predictor's means over blocks of BLOCK
// samples, decoding the bytes of one channel: every `step`th pair of
// bytes from byte `first` (step 1: every byte).
double wander(const uint8_t* bytes, size_t size, size_t first, size_t step)
{
    AdpcmChannel channel;
    double sum = 0, squares = 0;
    size_t in_block = 0, blocks = 0;
    for (size_t pair = first; 2 * pair + 1 < size; pair += step) {
        for (size_t b = 2 * pair; b < 2 * pair + 2; b++) {
            for (unsigned code : {bytes[b] & 0x0Fu, static_cast<unsigned>(bytes[b] >> 4)}) {
                adpcm_decode_code(channel, AdpcmModel::chip, code);
                sum += channel.predictor;
                if (++in_block == BLOCK) {
                    const double mean = sum / BLOCK;
                    squares += mean * mean;
                    blocks++;
                    sum = 0;
                    in_block = 0;
                }
            }
        }
    }
    return blocks == 0 ? 0 : sqrt(squares / static_cast<double>(blocks));
}

}  // namespace

SoundChannels sound_channels(const uint8_t* bytes, size_t size)
{
    if (size < SOUND_TEST_LEAST_BYTES) {
        return SoundChannels::unknown;
    }
    if (size > SOUND_TEST_BYTES) {
        size = SOUND_TEST_BYTES;
    }
    const double as_mono = wander(bytes, size, 0, 1);
    const double as_stereo = (wander(bytes, size, 0, 2) + wander(bytes, size, 1, 2)) / 2;
    if (as_mono >= LEAST_WANDER && as_mono >= RATIO * as_stereo) {
        return SoundChannels::stereo;
    }
    if (as_stereo >= LEAST_WANDER && as_stereo >= RATIO * as_mono) {
        return SoundChannels::mono;
    }
    return SoundChannels::unknown;
}

const char* sound_channels_name(SoundChannels channels)
{
    switch (channels) {
    case SoundChannels::mono: return "mono";
    case SoundChannels::stereo: return "stereo";
    case SoundChannels::unknown: break;
    }
    return "unknown";
}
