// SPDX-License-Identifier: GPL-3.0-or-later
#include "input_check.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "mixencode/media_input.h"

namespace {

constexpr int MOST_FRAMES = 8;

bool one_line(const std::string& why)
{
    return !why.empty() && why.find('\n') == std::string::npos;
}

}  // namespace

std::string check_input(const uint8_t* data, size_t size)
{
    media_log_start();
    char path[] = "/tmp/mixencode-input-check.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "cannot make a temporary file";
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    std::string problem;
    if (!written)
        problem = "cannot write the temporary file";
    if (problem.empty()) {
        VideoInput video;
        std::string why;
        if (video_open(video, path, 1, why)) {
            Picture p;
            picture_resize(p, 2);
            for (int f = 0; f < MOST_FRAMES; f++) {
                const int got = video_next(video, p, why);
                if (got < 0 && !one_line(why))
                    problem = "a failed picture without one line of reason: '" + why + "'";
                if (got <= 0)
                    break;
                if (p.y.size() != 256u * 32 || p.u.size() != 128u * 16)
                    problem = "a picture of the wrong size";
            }
        } else if (!one_line(why)) {
            problem = "a refused file without one line of reason: '" + why + "'";
        }
        video_close(video);
    }
    if (problem.empty()) {
        AudioInput sound;
        std::string why;
        bool no_stream = false;
        if (audio_open(sound, path, 2, adpcm_rate(3), 1, 1, no_stream, why)) {
            std::vector<int16_t> samples(2 * 512);
            for (int piece = 0; piece < MOST_FRAMES && !sound.ended; piece++) {
                if (!audio_take(sound, samples.data(), 512, why)) {
                    if (!one_line(why))
                        problem = "a failed sound without one line of reason: '" + why + "'";
                    break;
                }
            }
        } else if (!one_line(why)) {
            problem = "a refused sound without one line of reason: '" + why + "'";
        }
        audio_close(sound);
    }
    unlink(path);
    return problem;
}
