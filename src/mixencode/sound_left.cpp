// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/sound_left.h"

#include <stdint.h>

#include <vector>

bool sound_left_seconds(AudioInput& in, double& seconds, std::string& why)
{
    seconds = 0;
    if (in.padded > 0)
        return true;
    constexpr size_t BLOCK = 4096;
    std::vector<int16_t> scratch(BLOCK * static_cast<size_t>(in.channels));
    uint64_t taken = 0;
    // audio_take gives silence past the end, and counts it.
    while (in.padded == 0) {
        if (!audio_take(in, scratch.data(), BLOCK, why))
            return false;
        taken += BLOCK;
    }
    seconds = static_cast<double>(taken - in.padded) * in.seconds_per_made_frame;
    return true;
}
