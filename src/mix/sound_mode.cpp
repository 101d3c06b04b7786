// SPDX-License-Identifier: GPL-3.0-or-later
#include "mix/sound_mode.h"

#include <cstdio>

#include "mix/mix_format.h"

namespace mixinfo {

std::uint32_t chip_rate_hz(int rate_bits)
{
    // 4,500,000 / 143 Hz divided by 8, 4, 2, 1.
    if (rate_bits < 1 || rate_bits > 4) {
        return 0;
    }
    const std::uint64_t divisor = std::uint64_t{143} << (4 - rate_bits);
    return static_cast<std::uint32_t>((4500000 + divisor / 2) / divisor);
}

SoundMode sound_mode_from_byte(std::uint8_t byte39)
{
    static const std::uint32_t rates[] = {0, 3945, 7890, 15780, 31560};
    SoundMode mode;
    mode.stereo = (byte39 & MIX_STEREO_BIT) != 0;
    mode.has_code = (byte39 & MIX_SOUND_UNUSED_BITS) == 0;
    const int rate_bits = byte39 & SOUND_RATE_BITS;
    mode.code = rate_bits | (mode.stereo ? SOUND_STEREO_BIT : 0);
    // Codes 1 to 4 and 9 to 12 are listed, and 0 for no sound; code 8 is not.
    mode.known = mode.has_code && (mode.code == 0 || (rate_bits >= 1 && rate_bits <= 4));
    if (mode.known) {
        mode.rate_hz = rates[rate_bits];
        mode.chip_rate_hz = chip_rate_hz(rate_bits);
    }
    return mode;
}

std::string sound_mode_text(std::uint8_t byte39)
{
    const SoundMode mode = sound_mode_from_byte(byte39);
    const char* channels = mode.stereo ? "stereo" : "mono";
    char text[64];
    if (!mode.has_code) {
        std::snprintf(text, sizeof text, "0x%02X (no such code, %s)", byte39, channels);
    } else if (!mode.known) {
        std::snprintf(text, sizeof text, "0x%02X (code %d: unknown rate, %s)", byte39, mode.code, channels);
    } else if (mode.code == 0) {
        std::snprintf(text, sizeof text, "0x%02X (code 0: no sound)", byte39);
    } else {
        std::snprintf(text, sizeof text, "0x%02X (code %d: %u Hz %s)", byte39, mode.code,
                      static_cast<unsigned>(mode.rate_hz), channels);
    }
    return text;
}

}  // namespace mixinfo
