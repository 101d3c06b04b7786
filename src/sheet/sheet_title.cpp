// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/sheet_title.h"

#include "mix/movie_lengths.h"
#include "mix/sound_mode.h"

// Makes the two-line title of a contact sheet from values of the movie's header. sheet_title puts
// the caller's line first and joins the frame count, the rate, the sound text and the duration on
// the second; with fps 0 the duration text is empty and its separator is dropped too.
std::string sheet_sound_text(uint8_t sound_byte)
{
    const mix::SoundMode mode = mix::sound_mode_from_byte(sound_byte);
    // Code 0 means silence only where has_code is set too; otherwise channels and rate are told.
    if (mode.has_code && mode.code == 0)
        return "no sound";
    const std::string channels = mode.stereo ? "stereo" : "mono";
    if (mode.rate_hz == 0)
        return channels + ", unknown rate";
    return channels + " " + std::to_string(mode.rate_hz) + " Hz";
}

std::string sheet_duration_text(uint64_t frames, unsigned fps)
{
    return fps == 0 ? std::string() : mix::format_seconds(frames, fps) + " s";
}

std::string sheet_title(const std::string& first_line, uint64_t frames, unsigned fps, uint8_t sound_byte)
{
    std::string facts =
        std::to_string(frames) + " frames  " + std::to_string(fps) + " fps  " + sheet_sound_text(sound_byte);
    const std::string duration = sheet_duration_text(frames, fps);
    if (!duration.empty())
        facts += "  " + duration;
    return first_line + "\n" + facts;
}
