// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/picture_source.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "mix/mix_format.h"

bool is_mix_file(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    uint8_t head[MIX_MAGIC_SIZE];
    const bool mix =
        read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) && memcmp(head, "MIX\0", MIX_MAGIC_SIZE) == 0;
    close(fd);
    return mix;
}

bool picture_source_open(PictureSource& s, const std::string& path, unsigned threads, std::string& why)
{
    s.mix = is_mix_file(path);
    if (!s.mix) {
        const bool ok = video_open(s.media, path, threads, why);
        s.width = s.media.width;
        s.height = s.media.height;
        s.rate_num = s.media.rate_num;
        s.rate_den = s.media.rate_den;
        return ok;
    }
    if (!original_video_open(s.movie, path, why))
        return false;
    s.frames_left = s.movie.file.report.frames;
    s.width = PICTURE_WIDTH;
    s.height = s.movie.strips * STRIP_LINES;
    s.rate_num = s.movie.file.report.fps;
    s.rate_den = 1;
    return true;
}

int picture_source_next(PictureSource& s, Picture& picture, std::string& why)
{
    if (!s.mix) {
        const int got = video_next(s.media, picture, why);
        s.notice = s.media.notice;
        return got;
    }
    if (s.frames_left == 0)
        return 0;
    if (picture.height != s.height) {
        why = s.movie.path + ": its pictures are " + std::to_string(s.height) + " lines high, the movie's " +
              std::to_string(picture.height);
        return -1;
    }
    if (!original_video_next(s.movie, s.frame, why))
        return -1;
    s.frames_left--;
    picture.y.swap(s.frame.picture.y);
    picture.u.swap(s.frame.picture.u);
    picture.v.swap(s.frame.picture.v);
    return 1;
}

void picture_source_close(PictureSource& s)
{
    if (s.mix)
        original_video_close(s.movie);
    else
        video_close(s.media);
}
