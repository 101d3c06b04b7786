// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/adpcm_decoder.h"

namespace {

const int16_t STEPS[49] = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,   66,  73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307,  337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552,
};

const int8_t INDEX_CHANGE[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace

int adpcm_step(AdpcmModel model, int index)
{
    if (model == AdpcmModel::codec1522 && index == 48)
        return 1522;
    return STEPS[index];
}

int adpcm_index_change(unsigned magnitude)
{
    return INDEX_CHANGE[magnitude & 7];
}

int16_t adpcm_decode_code(AdpcmChannel& channel, AdpcmModel model, unsigned code)
{
    const unsigned magnitude = code & 7;
    int delta = adpcm_step(model, channel.index) * static_cast<int>(magnitude + 1);
    if (model == AdpcmModel::codec1522)
        delta *= 2;
    if (code & 8)
        delta = -delta;
    int p = channel.predictor + delta;
    if (p < -16384)
        p = -16384;
    if (p > 16383)
        p = 16383;
    channel.predictor = p;
    int i = channel.index + INDEX_CHANGE[magnitude];
    channel.index = i < 0 ? 0 : (i > 48 ? 48 : i);
    return static_cast<int16_t>(model == AdpcmModel::chip ? 2 * p : p);
}

void adpcm_decode(AdpcmChannel& channel, AdpcmModel model, const uint8_t* bytes, size_t size, int16_t* out)
{
    for (size_t i = 0; i < size; i++) {
        out[2 * i] = adpcm_decode_code(channel, model, bytes[i] & 0x0Fu);
        out[2 * i + 1] = adpcm_decode_code(channel, model, bytes[i] >> 4);
    }
}
