// SPDX-License-Identifier: GPL-3.0-or-later
#include "chunk_check.h"

#include <string.h>

#include <memory>
#include <vector>

#include "codec/adpcm_decoder.h"
#include "codec/strip_decoder.h"

std::string check_chunk(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return "";
    }
    const int strips = (data[0] & 15) + 1;
    // The chunk in a block of exactly its size, so that any read outside it
    // is caught by the address sanitizer.
    const size_t chunk_size = size - 2;
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[chunk_size ? chunk_size : 1]);
    memcpy(chunk.get(), data + 2, chunk_size);

    RainbowState state;
    state.null_y = data[1];
    Picture picture;
    picture_resize(picture, strips);
    for (int pass = 0; pass < 2; pass++) {
        const FrameResult r = decode_frame(state, chunk.get(), chunk_size, picture);
        if (r.strips_found > strips) {
            return "more strips decoded than the picture has";
        }
        if (r.damaged_strips > strips) {
            return "more damaged strips than the picture has";
        }
        if ((r.damaged_strips > 0 || r.extra_strips) && r.why.empty()) {
            return "damage without a reason";
        }
        if (picture.y.size() != static_cast<size_t>(256) * 16 * strips) {
            return "the picture changed size";
        }
    }
    for (AdpcmModel model : {AdpcmModel::chip, AdpcmModel::codec1522}) {
        AdpcmChannel channel;
        std::vector<int16_t> samples(2 * chunk_size);
        adpcm_decode(channel, model, chunk.get(), chunk_size, samples.data());
        if (channel.index < 0 || channel.index > 48) {
            return "step index out of bounds";
        }
        if (channel.predictor < -16384 || channel.predictor > 16383) {
            return "predictor out of bounds";
        }
    }
    return "";
}
