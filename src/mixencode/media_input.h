// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures and sound from any file FFmpeg's libraries read: pictures made
// the console's by picture_fit, sound made 16-bit at the sound
// chip's rate by libswresample. Every failure, and every error the
// libraries report while reading, ends the reading with a reason.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "codec/adpcm_rate.h"
#include "codec/picture.h"
#include "mixencode/filter_graph.h"
#include "mixencode/picture_fit.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwsContext;
struct SwrContext;

// Sends the libraries' messages nowhere, keeping the first error for the
// reader that meets it.
void media_log_start();
// The first error the libraries reported since the last call, if any.
bool media_library_error(std::string& why);

struct MediaStream {
    std::string path;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    int index = -1;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    bool draining = false;
    int64_t packets = 0, data_end = 0;  // of the stream's packets read, and where the last one ended
};

struct VideoInput {
    MediaStream media;
    PictureFit fit;
    int width = 0, height = 0;       // of the input
    int rate_num = 0, rate_den = 1;  // frames a second, when the file says
    // The pictures' timestamps as read, in the stream's time base: the
    // first, the last, how many, and the shortest and longest step.
    int time_num = 0, time_den = 1;
    int64_t first_time = 0, last_time = 0, timed = 0, step_low = 0, step_high = 0;
    std::string notice;  // said once on standard error: how the pictures are changed
    // The decoder's pictures go through this graph first (--vf, --fit),
    // when it is given.
    std::string graph_text;
    FilterGraph graph;
    AVFrame* filtered = nullptr;
    int64_t graph_end = 0;  // where the last picture given ends, in the stream's time base
    bool graph_closed = false;
};

// Opens the first video stream of path. threads: for the decoder.
bool video_open(VideoInput& in, const std::string& path, unsigned threads, std::string& why);
// The next picture, into picture (already sized): 1, 0 after the last, -1
// on a failure (why).
int video_next(VideoInput& in, Picture& picture, std::string& why);
void video_close(VideoInput& in);

struct AudioInput {
    MediaStream media;
    SwrContext* resampler = nullptr;
    int channels = 1;
    std::vector<int16_t> samples;  // converted, interleaved, not yet taken
    size_t first = 0;
    bool ended = false;
    uint64_t padded = 0;  // sample frames of silence given after the end
    // How long the sound lasts: as read (at its rate, stretched as asked),
    // and as the resampler gave it, in seconds at the chip's rate.
    uint64_t read_frames = 0, made_frames = 0;
    double seconds_per_read_frame = 0, seconds_per_made_frame = 0;
};

// Opens the first sound stream of path, to be made `channels` channels at
// the chip's rate. speed_num / speed_den stretches the sound's time (1/1
// keeps it). False with why; no_stream tells a file without sound.
bool audio_open(AudioInput& in, const std::string& path, int channels, AdpcmRate rate, int64_t speed_num,
                int64_t speed_den, bool& no_stream, std::string& why);
// count sample frames (interleaved) into out; silence after the sound ends.
bool audio_take(AudioInput& in, int16_t* out, size_t count, std::string& why);
void audio_close(AudioInput& in);
