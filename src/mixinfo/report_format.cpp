// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixinfo/report_format.h"

#include <cstdio>

#include "json/json_string.h"
#include "mix/mix_format.h"
#include "mix/movie_lengths.h"
#include "mix/sound_mode.h"
#include "mixinfo/escape.h"

namespace mixinfo {
namespace {

// The layout of the JSON report, its first member: raised when a member
// changes its meaning or goes away; a new member leaves it as it is.
constexpr std::uint64_t JSON_FORMAT_VERSION = 1;

std::string number(std::uint64_t value)
{
    return std::to_string(value);
}

void add_text_line(std::string& out, const char* label, const std::string& value)
{
    char head[32];
    std::snprintf(head, sizeof head, "%-16s", label);
    out += head;
    out += value;
    out += '\n';
}

void add_json_field(std::string& out, const char* key, const std::string& json_value)
{
    out += "  \"";
    out += key;
    out += "\": ";
    out += json_value;
    out += ",\n";
}

// What the sound lasts and how it compares with the pictures, where the
// header says enough to tell.
struct SoundLength {
    bool has_sound = false;  // a known rate; false for no sound or an unknown code
    std::string seconds;
    bool compared = false;  // the frame rate is known too
    mix::LengthCheck check;
};

SoundLength sound_length(const mix::MixReport& report)
{
    SoundLength length;
    const mix::SoundMode mode = mix::sound_mode_from_byte(report.sound_mode);
    if (!report.header_complete || mode.chip_rate_hz == 0) {
        return length;
    }
    const std::uint64_t sample_frames = mix::sound_sample_frames(report.audio_bytes, mode.stereo);
    length.has_sound = true;
    length.seconds = mix::format_seconds(sample_frames, mode.chip_rate_hz);
    if (report.fps != 0) {
        length.compared = true;
        length.check = mix::compare_lengths(report.frames, report.fps, sample_frames, mode.chip_rate_hz);
    }
    return length;
}

std::string sound_length_text(const mix::MixReport& report, const SoundLength& length)
{
    if (length.has_sound) {
        return length.seconds + " s";
    }
    const mix::SoundMode mode = mix::sound_mode_from_byte(report.sound_mode);
    return report.header_complete && mode.known && mode.code == 0 ? "no sound" : "unknown";
}

// "sound 10.06 s longer than the pictures; at 15 fps they agree". When the
// nearest whole rate is the file's own, no FPS mends it, and the line says
// so rather than name the rate the file already has.
std::string length_difference_text(const mix::LengthCheck& check, unsigned fps)
{
    std::string text =
        "sound " + check.gap_seconds + " s " + (check.sound_longer ? "longer" : "shorter") + " than the pictures";
    if (check.agreeing_fps != 0 && check.agreeing_fps != fps) {
        text += "; at " + number(check.agreeing_fps) + " fps they agree";
    } else if (check.agreeing_fps != 0) {
        text += "; no whole frame rate brings them closer";
    }
    return text;
}

}  // namespace

std::string format_duration(std::uint64_t frames, std::uint8_t fps)
{
    return mix::format_seconds(frames, fps);
}

std::string format_report_text(const mix::MixReport& report)
{
    const bool known = report.header_complete;
    const std::string unknown = "unknown";
    const std::string duration = known ? format_duration(report.frames, report.fps) : "";
    const SoundLength length = sound_length(report);
    std::string out;
    add_text_line(out, "name:", known ? "\"" + escape_for_text(report.name) + "\"" : unknown);
    add_text_line(out, "rainbow blocks:", known ? number(report.rainbow_blocks) : unknown);
    if (known && report.rainbow_blocks > MIX_LARGEST_STRIPS) {
        // Every rule holds (tammix writes what it counts in the first chunk),
        // but no picture is that high: worth telling.
        add_text_line(out, "too high:",
                      number(16 * report.rainbow_blocks) + " lines; a picture has at most " +
                          number(MIX_LARGEST_STRIPS) + " strips (" + number(16 * MIX_LARGEST_STRIPS) + " lines)");
    }
    add_text_line(out, "fps:", known ? number(report.fps) : unknown);
    add_text_line(out, "sound mode:", known ? mix::sound_mode_text(report.sound_mode) : unknown);
    add_text_line(out, "frames:", number(report.frames));
    add_text_line(out, "video bytes:", number(report.video_bytes));
    add_text_line(out, "audio bytes:", number(report.audio_bytes));
    add_text_line(out, "duration:", duration.empty() ? unknown : duration + " s");
    add_text_line(out, "sound length:", sound_length_text(report, length));
    if (length.compared && length.check.differ) {
        add_text_line(out, "lengths differ:", length_difference_text(length.check, report.fps));
    }
    if (report.frames_without_video > 0) {
        add_text_line(out, "without video:",
                      number(report.frames_without_video) + (report.frames_without_video == 1 ? " frame" : " frames") +
                          ", from frame " + number(report.first_frame_without_video));
    }
    add_text_line(out, "header blocks:", known ? number(report.header_blocks) : unknown);
    add_text_line(out, "data blocks:", known ? number(report.data_blocks) : unknown);
    add_text_line(out, "file bytes:",
                  report.file_bytes_exact ? number(report.file_bytes) : "more than " + number(report.file_bytes));
    const std::size_t problems = report.errors.size();
    add_text_line(out, "status:",
                  problems == 0 ? "valid"
                                : "damaged, " + number(problems) + (problems == 1 ? " broken rule" : " broken rules"));
    return out;
}

std::string format_report_json(const mix::MixReport& report)
{
    const bool known = report.header_complete;
    const std::string null = "null";
    const mix::SoundMode mode = mix::sound_mode_from_byte(report.sound_mode);
    const std::string duration = known ? format_duration(report.frames, report.fps) : "";
    const SoundLength length = sound_length(report);
    std::string out = "{\n";
    add_json_field(out, "format_version", number(JSON_FORMAT_VERSION));
    add_json_field(out, "name", known ? json_quoted(report.name) : null);
    add_json_field(out, "rainbow_blocks", known ? number(report.rainbow_blocks) : null);
    add_json_field(out, "fps", known ? number(report.fps) : null);
    add_json_field(out, "sound_mode", known ? number(report.sound_mode) : null);
    add_json_field(out, "rate", known && mode.known ? number(mode.rate_hz) : null);
    add_json_field(out, "channels", known ? number(mode.stereo ? 2 : 1) : null);
    add_json_field(out, "frames", number(report.frames));
    add_json_field(out, "video_bytes", number(report.video_bytes));
    add_json_field(out, "audio_bytes", number(report.audio_bytes));
    add_json_field(out, "duration_seconds", duration.empty() ? null : duration);
    add_json_field(out, "sound_length_seconds", length.has_sound ? length.seconds : null);
    add_json_field(out, "lengths_differ", length.compared ? (length.check.differ ? "true" : "false") : null);
    add_json_field(out, "agreeing_fps",
                   length.compared && length.check.agreeing_fps != 0 ? number(length.check.agreeing_fps) : null);
    add_json_field(out, "frames_without_video", number(report.frames_without_video));
    add_json_field(out, "first_frame_without_video",
                   report.frames_without_video > 0 ? number(report.first_frame_without_video) : null);
    add_json_field(out, "header_blocks", known ? number(report.header_blocks) : null);
    add_json_field(out, "data_blocks", known ? number(report.data_blocks) : null);
    add_json_field(out, "file_bytes", report.file_bytes_exact ? number(report.file_bytes) : null);
    add_json_field(out, "valid", report.valid() ? "true" : "false");
    out += "  \"errors\": [";
    for (std::size_t i = 0; i < report.errors.size(); i++) {
        out += i == 0 ? "\n" : ",\n";
        out += "    " + json_quoted(report.errors[i]);
    }
    out += report.errors.empty() ? "]\n" : "\n  ]\n";
    out += "}\n";
    return out;
}

}  // namespace mixinfo
