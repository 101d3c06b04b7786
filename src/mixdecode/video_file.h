// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures and sound in one video file, through FFmpeg's libraries, the
// container chosen by the name: Matroska (.mkv, and standard output) holds
// FFV1 and FLAC, which decode to the very pixels and samples given, for
// editing; MP4 (.mp4) holds H.264 and AAC, for watching. Both carry the
// console's pixel aspect.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "codec/picture.h"

enum class VideoContainer { none, matroska, mp4 };

// By the name's extension (in any case); "-" is Matroska on standard output.
VideoContainer video_container_of(const std::string& name);

struct VideoFileSettings {
    int height = 0;
    unsigned fps = 0;
    uint32_t sound_rate = 0;
    unsigned channels = 0;  // 0: no sound
};

struct VideoFileState;

struct VideoFile {
    std::string name;  // as given; "-" is standard output
    VideoFileState* state = nullptr;
};

// Opens name for writing and starts the file. False with why, a whole line
// naming the file and the library's reason; nothing is left under the name.
bool video_file_open(VideoFile& file, const std::string& name, const VideoFileSettings& settings, std::string& why);
// The next picture.
bool video_file_picture(VideoFile& file, const Picture& picture, std::string& why);
// count sample frames, interleaved when stereo.
bool video_file_sound(VideoFile& file, const int16_t* samples, size_t count, std::string& why);
// Ends the streams and the file and closes it.
bool video_file_finish(VideoFile& file, std::string& why);
// After a failure: closes the file and removes what it made.
void video_file_remove(VideoFile& file);
bool video_file_is_open(const VideoFile& file);
