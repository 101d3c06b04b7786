// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/subtitle_burn.h"

#include <string.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

void copy_lines(const uint8_t* from, int from_stride, uint8_t* to, int to_stride, int width, int lines)
{
    for (int y = 0; y < lines; y++)
        memcpy(to + static_cast<ptrdiff_t>(y) * to_stride, from + static_cast<ptrdiff_t>(y) * from_stride, width);
}

}  // namespace

std::string subtitle_graph_text(const std::string& file, int lines)
{
    // The file: protocol, so that a name with a colon is never taken for
    // another protocol's address.
    const std::string name = filter_argument("file:" + file);
    if (name.empty())
        return "";
    // libass draws for pixels of the picture's width over the original
    // size's: a storage width of the console's pixel aspect makes its
    // glyphs as narrow as they must be to look right on the screen.
    const int square = (PICTURE_WIDTH * PIXEL_ASPECT_WIDTH + PIXEL_ASPECT_HEIGHT / 2) / PIXEL_ASPECT_HEIGHT;
    return "subtitles=filename=" + name + ":original_size=" + std::to_string(square) + "x" + std::to_string(lines);
}

bool subtitle_open(SubtitleBurn& b, const std::string& file, int strips, unsigned fps, std::string& why)
{
    const int lines = strips * STRIP_LINES;
    const std::string text = subtitle_graph_text(file, lines);
    b.frame = av_frame_alloc();
    if (text.empty() || !b.frame) {
        why = "--subtitles=" + file + ": out of memory";
        return false;
    }
    b.fps = fps;
    GraphInput in;
    in.width = PICTURE_WIDTH;
    in.height = lines;
    // The J form is the one the filter draws full-range colours in.
    in.format = AV_PIX_FMT_YUVJ420P;
    in.time_num = 1;
    in.time_den = static_cast<int>(fps);
    in.aspect_num = PIXEL_ASPECT_WIDTH;
    in.aspect_den = PIXEL_ASPECT_HEIGHT;
    return filter_graph_open(b.graph, text, in, AV_PIX_FMT_YUVJ420P, "--subtitles=" + file, why);
}

bool subtitle_draw(SubtitleBurn& b, Picture& p, uint64_t index, std::string& why)
{
    AVFrame* f = b.frame;
    f->width = PICTURE_WIDTH;
    f->height = p.height;
    f->format = AV_PIX_FMT_YUVJ420P;
    f->color_range = AVCOL_RANGE_JPEG;
    if (av_frame_get_buffer(f, 0) < 0) {
        why = b.graph.shown + ": out of memory";
        return false;
    }
    const int half = PICTURE_WIDTH / 2;
    copy_lines(p.y.data(), PICTURE_WIDTH, f->data[0], f->linesize[0], PICTURE_WIDTH, p.height);
    copy_lines(p.u.data(), half, f->data[1], f->linesize[1], half, p.height / 2);
    copy_lines(p.v.data(), half, f->data[2], f->linesize[2], half, p.height / 2);
    f->pts = static_cast<int64_t>(index);
    const bool pushed = filter_graph_push(b.graph, f, 0, why);
    av_frame_unref(f);
    if (!pushed)
        return false;
    const int got = filter_graph_pull(b.graph, f, why);
    if (got != 1) {
        if (got != -2)
            why = b.graph.shown + ": the subtitles filter gave no picture for frame " + std::to_string(index + 1);
        return false;
    }
    if (f->width != PICTURE_WIDTH || f->height != p.height || f->format != AV_PIX_FMT_YUVJ420P) {
        why = b.graph.shown + ": the subtitles filter changed the pictures' size or form";
        av_frame_unref(f);
        return false;
    }
    copy_lines(f->data[0], f->linesize[0], p.y.data(), PICTURE_WIDTH, PICTURE_WIDTH, p.height);
    copy_lines(f->data[1], f->linesize[1], p.u.data(), half, half, p.height / 2);
    copy_lines(f->data[2], f->linesize[2], p.v.data(), half, half, p.height / 2);
    av_frame_unref(f);
    return true;
}

void subtitle_close(SubtitleBurn& b)
{
    filter_graph_close(b.graph);
    av_frame_free(&b.frame);
}
