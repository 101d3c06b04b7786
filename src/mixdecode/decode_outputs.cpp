// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixdecode/decode_outputs.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "mixdecode/wav_writer.h"
#include "mixdecode/y4m_writer.h"
#include "sheet/colour.h"
#include "sheet/png_writer.h"

namespace {

bool cannot_create(const DecodeOutput& out, std::string* line)
{
    *line = out.name + ": cannot create: " + strerror(errno);
    return false;
}

bool cannot_write(const DecodeOutput& out, std::string* line)
{
    *line = std::string(output_file_shown(out.file)) + ": cannot write: " + strerror(errno);
    return false;
}

bool file_finish(DecodeOutput& out, std::string* line)
{
    return output_file_close(out.file) || cannot_write(out, line);
}

void file_discard(DecodeOutput& out)
{
    output_file_remove(out.file);
}

void nothing_to_discard(DecodeOutput&) {}

bool y4m_open(DecodeOutput& out, const MovieShape& movie, std::string* line)
{
    if (!output_file_open(out.file, out.name))
        return cannot_create(out, line);
    return y4m_write_header(out.file.file, movie.height, movie.fps) || cannot_write(out, line);
}

bool y4m_picture(DecodeOutput& out, ShownPicture& shown, std::string* line)
{
    return y4m_write_frame(out.file.file, *shown.picture) || cannot_write(out, line);
}

bool wav_open(DecodeOutput& out, const MovieShape& movie, std::string* line)
{
    if (!output_file_open(out.file, out.name))
        return cannot_create(out, line);
    return wav_write_header(out.file.file, movie.rate, movie.channels, movie.sound_frames) || cannot_write(out, line);
}

bool wav_sound(DecodeOutput& out, const int16_t* samples, size_t values, std::string* line)
{
    return wav_write_samples(out.file.file, samples, values) || cannot_write(out, line);
}

bool video_open(DecodeOutput& out, const MovieShape& movie, std::string* line)
{
    VideoFileSettings settings;
    settings.height = movie.height;
    settings.fps = movie.fps;
    settings.sound_rate = movie.rate;
    settings.channels = movie.rate != 0 ? movie.channels : 0;
    out.channels = movie.channels;
    return video_file_open(out.video, out.name, settings, *line);
}

bool video_picture(DecodeOutput& out, ShownPicture& shown, std::string* line)
{
    return video_file_picture(out.video, *shown.picture, *line);
}

bool video_sound(DecodeOutput& out, const int16_t* samples, size_t values, std::string* line)
{
    return !video_file_is_open(out.video) || video_file_sound(out.video, samples, values / out.channels, *line);
}

bool video_finish(DecodeOutput& out, std::string* line)
{
    return video_file_finish(out.video, *line);
}

void video_discard(DecodeOutput& out)
{
    video_file_remove(out.video);
}

bool png_open(DecodeOutput& out, const MovieShape&, std::string* line)
{
    if (mkdir(out.name.c_str(), 0777) != 0 && errno != EEXIST) {
        *line = out.name + ": cannot create the folder: " + strerror(errno);
        return false;
    }
    return true;
}

bool png_picture(DecodeOutput& out, ShownPicture& shown, std::string* line)
{
    char name[32];
    snprintf(name, sizeof name, "/FRAME%05u.PNG", shown.number);
    const std::string file = out.name + name;
    std::string why;
    if (!png_write_rgb(file, shown_rgb(shown).data(), PICTURE_WIDTH, shown.picture->height, why)) {
        *line = file + ": cannot write: " + why;
        return false;
    }
    return true;
}

// Frames written stay: each is a whole file of its own.
bool png_finish(DecodeOutput&, std::string*)
{
    return true;
}

bool sheet_open(DecodeOutput& out, const MovieShape& movie, std::string*)
{
    // No frame shown, no sheet.
    if (movie.last >= movie.first) {
        sheet_start(out.sheet, movie.first, movie.last, movie.height, movie.fps, movie.title);
        out.sheet_started = true;
    }
    return true;
}

bool sheet_picture(DecodeOutput& out, ShownPicture& shown, std::string*)
{
    if (out.sheet_started && sheet_wants(out.sheet, shown.number))
        sheet_add(out.sheet, shown.number, shown_rgb(shown), shown.picture->height);
    return true;
}

bool sheet_finish(DecodeOutput& out, std::string* line)
{
    if (!out.sheet_started)
        return true;
    std::string why;
    if (!png_write_rgb(out.name, out.sheet.rgb.data(), out.sheet.width, out.sheet.height, why)) {
        *line = out.name + ": cannot write: " + why;
        return false;
    }
    return true;
}

}  // namespace

const std::vector<uint8_t>& shown_rgb(ShownPicture& shown)
{
    if (!shown.rgb_made) {
        picture_to_rgb(*shown.picture, *shown.rgb);
        shown.rgb_made = true;
    }
    return *shown.rgb;
}

const OutputKind Y4M_OUTPUT = {y4m_open, y4m_picture, nullptr, file_finish, file_discard};
const OutputKind WAV_OUTPUT = {wav_open, nullptr, wav_sound, file_finish, file_discard};
const OutputKind VIDEO_OUTPUT = {video_open, video_picture, video_sound, video_finish, video_discard};
const OutputKind PNG_FRAMES_OUTPUT = {png_open, png_picture, nullptr, png_finish, nothing_to_discard};
const OutputKind CONTACT_SHEET_OUTPUT = {sheet_open, sheet_picture, nullptr, sheet_finish, nothing_to_discard};

std::vector<DecodeOutput> decode_outputs(const Options& o)
{
    const struct {
        const std::string& name;
        const OutputKind& kind;
    } asked[] = {
        {o.y4m, Y4M_OUTPUT},
        {o.wav, WAV_OUTPUT},
        {o.video, VIDEO_OUTPUT},
        {o.png_dir, PNG_FRAMES_OUTPUT},
        {o.sheet, CONTACT_SHEET_OUTPUT},
    };
    std::vector<DecodeOutput> outputs;
    for (const auto& a : asked) {
        if (a.name.empty())
            continue;
        DecodeOutput out;
        out.kind = &a.kind;
        out.name = a.name;
        outputs.push_back(std::move(out));
    }
    return outputs;
}
