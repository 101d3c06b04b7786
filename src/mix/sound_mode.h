// SPDX-License-Identifier: GPL-3.0-or-later
// What header byte 39 says about the sound: the sampling-rate code the movie
// was converted with, its rate and its channels.
#pragma once

#include <cstdint>
#include <string>

namespace mix {

struct SoundMode {
    bool stereo = false;        // bit 7: how the index lays out the audio
    bool has_code = false;      // false when bits 3 to 6 are set: no code gives such a byte
    int code = 0;               // the sampling-rate code: bits 0 to 2, plus 8 when stereo
    bool known = false;         // the code is one the converter lists
    std::uint32_t rate_hz = 0;  // 0 for code 0 (no sound) and for unknown codes
    // The rate the sound chip plays the code at (sound_chip_rate_hz): what
    // the sound lasts is counted in it.
    std::uint32_t chip_rate_hz = 0;
};

SoundMode sound_mode_from_byte(std::uint8_t byte39);

// "0x83 (code 11: 15780 Hz stereo)", "0x00 (code 0: no sound)",
// "0x85 (code 13: unknown rate, stereo)", "0x48 (no such code, mono)".
std::string sound_mode_text(std::uint8_t byte39);

}  // namespace mix
