// SPDX-License-Identifier: GPL-3.0-or-later
#include "mix/sound_mode.h"

#include <cstdio>

#include "mix/mix_format.h"

namespace mix {

SoundMode sound_mode_from_byte(std::uint8_t byte39)
{
    SoundMode mode;
    mode.stereo = (byte39 & MIX_STEREO_BIT) != 0;
    mode.has_code = (byte39 & MIX_SOUND_UNUSED_BITS) == 0;
    const int rate_bits = byte39 & SOUND_RATE_BITS;
    mode.code = rate_bits | (mode.stereo ? SOUND_STEREO_BIT : 0);
    // The codes with a listed rate (1 to 4 and 9 to 12) are known, and 0 for
    // no sound; code 8 is not.
    mode.known = mode.has_code && (mode.code == 0 || sound_rate_hz(byte39) != 0);
    if (mode.known) {
        mode.rate_hz = sound_rate_hz(byte39);
        mode.chip_rate_hz = sound_chip_rate_hz(byte39);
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

}  // namespace mix
