// SPDX-License-Identifier: GPL-3.0-or-later
// What a contact sheet's title says of its movie, from the MIX header.
#pragma once

#include <stdint.h>

#include <string>

// "mono 31469 Hz", "stereo 15734 Hz", "no sound", "stereo, unknown rate":
// header byte 39 as a person reads it.
std::string sheet_sound_text(uint8_t sound_byte);

// "2.00 s": how long the pictures last; empty when fps is 0.
std::string sheet_duration_text(uint64_t frames, unsigned fps);

// The title: first_line (the movie's name, or the disc, the movie and its
// block), then "30 frames  15 fps  mono 31469 Hz  2.00 s".
std::string sheet_title(const std::string& first_line, uint64_t frames, unsigned fps, uint8_t sound_byte);
