// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc_fixture.h"

#include <gtest/gtest.h>
#include <stdio.h>

std::vector<MadeMovie> make_disc(const TempFolder& folder, const std::string& name,
                                 const std::vector<std::string>& options)
{
    std::vector<std::string> with_stream = options;
    with_stream.push_back("--stream-out=" + (folder / "stream"));
    MakerOutput made = run_maker(folder, name, with_stream);
    std::vector<MadeMovie> movies;
    for (const MakerLine& line : made.movies) {
        MadeMovie movie;
        movie.block = line.block;
        movie.frames = line.frames;
        std::string stream_path = folder / ("stream" + std::to_string(movies.size() + 1) + ".bin");
        movie.content = parse_stream(read_file(stream_path), static_cast<size_t>(movie.frames));
        remove(stream_path.c_str());
        movies.push_back(movie);
    }
    EXPECT_FALSE(movies.empty()) << "the maker placed no movie";
    return movies;
}

std::string success_lines(const MadeMovie& movie, bool fps_estimated)
{
    std::string lines = std::to_string(movie.block) + "\nCD-ROM analyzing & extracting...\n";
    lines += "RAINBOW block number=" + std::to_string(count_segments(movie.content[0].video)) + "\n";
    if (fps_estimated) {
        lines += "FPS=" + std::to_string(expected_fps(static_cast<int>(movie.content[0].audio.size()))) + "\n";
    }
    return lines + "MIX file making...\nCompleted.\n";
}

std::string run_notes(const MadeMovie& movie, int fps, int sound_mode)
{
    if (fps < 0) {
        fps = expected_fps(static_cast<int>(movie.content[0].audio.size()));
    }
    const bool stereo = (sound_mode & 8) != 0;
    int64_t bytes = 0;
    for (const Frame& f : movie.content) {
        bytes += stereo ? f.audio.size() / 2 * 2 : f.audio.size();
    }
    int64_t matching = model_matching_fps(movie.frames, bytes, sound_mode);
    if (matching > 255) {
        matching = 0;
    }
    if (!model_pace_disagrees(movie.frames, bytes, sound_mode, fps) || matching == fps) {
        return "";
    }
    const char* channels = stereo ? "stereo" : "mono";
    char pictures[32] = "no length";
    if (fps != 0) {
        snprintf(pictures, sizeof pictures, "%.2f s", static_cast<double>(movie.frames) / fps);
    }
    char note[256];
    snprintf(note, sizeof note,
             "tammix: at FPS %d the pictures last %s and the %s sound (%d Hz, code %d) %.2f s: ", fps, pictures,
             channels, static_cast<int>(model_rate_hz(sound_mode)), sound_mode,
             static_cast<double>(model_samples(bytes, sound_mode)) / static_cast<double>(model_rate_hz(sound_mode)));
    std::string text = note;
    if (matching != 0) {
        return text + "for " + channels + " sound give FPS " + std::to_string(matching) + "\n";
    }
    return text + "no FPS from 1 to 255 makes them agree for " + channels + " sound\n";
}
