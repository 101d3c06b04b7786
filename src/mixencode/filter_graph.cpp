// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/filter_graph.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/avstring.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
}

#include "mixencode/media_input.h"

namespace {

std::string reason(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    std::string said;
    if (media_library_error(said))
        return std::string(text) + " (" + said + ")";
    return text;
}

bool escaped(const std::string& value, const char* special, std::string& out)
{
    char* text = nullptr;
    if (av_escape(&text, value.c_str(), special, AV_ESCAPE_MODE_BACKSLASH, 0) < 0 || !text)
        return false;
    out = text;
    av_free(text);
    return true;
}

}  // namespace

std::string filter_argument(const std::string& value)
{
    // First as an option's value (':' ends one), then as a filter's
    // arguments in the graph ('[', ']', ',' and ';' end them).
    std::string option, graph;
    if (!escaped(value, ":", option) || !escaped(option, "[],;", graph))
        return "";
    return graph;
}

bool filter_graph_open(FilterGraph& g, const std::string& text, const GraphInput& input, int sink_format,
                       const std::string& shown, std::string& why)
{
    g.input = input;
    g.shown = shown;
    g.graph = avfilter_graph_alloc();
    if (!g.graph) {
        why = shown + ": out of memory";
        return false;
    }
    // One thread: the encoder's own threads take the processors.
    g.graph->nb_threads = 1;
    char args[256];
    snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", input.width,
             input.height, input.format, input.time_num, input.time_den, input.aspect_num > 0 ? input.aspect_num : 0,
             input.aspect_num > 0 ? input.aspect_den : 1);
    int r = avfilter_graph_create_filter(&g.source, avfilter_get_by_name("buffer"), "in", args, nullptr, g.graph);
    if (r >= 0)
        r = avfilter_graph_create_filter(&g.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, g.graph);
    if (r >= 0 && sink_format >= 0) {
        const AVPixelFormat formats[] = {static_cast<AVPixelFormat>(sink_format), AV_PIX_FMT_NONE};
        r = av_opt_set_int_list(g.sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
    }
    if (r < 0) {
        why = shown + ": cannot make a filter graph: " + reason(r);
        return false;
    }
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!outputs || !inputs) {
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        why = shown + ": out of memory";
        return false;
    }
    // The graph's open input is fed by the source, its open output feeds
    // the sink.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = g.source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = g.sink;
    r = avfilter_graph_parse_ptr(g.graph, text.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    if (r >= 0)
        r = avfilter_graph_config(g.graph, nullptr);
    if (r < 0) {
        why = shown + ": " + reason(r);
        return false;
    }
    return true;
}

bool filter_graph_push(FilterGraph& g, AVFrame* frame, int64_t end_time, std::string& why)
{
    if (frame &&
        (frame->width != g.input.width || frame->height != g.input.height || frame->format != g.input.format)) {
        why = g.shown + ": the pictures change from " + std::to_string(g.input.width) + "x" +
              std::to_string(g.input.height) + " to " + std::to_string(frame->width) + "x" +
              std::to_string(frame->height) + " (or their form changes), which the graph is not made for";
        return false;
    }
    const int r = frame ? av_buffersrc_add_frame_flags(g.source, frame, AV_BUFFERSRC_FLAG_KEEP_REF)
                        : av_buffersrc_close(g.source, end_time, AV_BUFFERSRC_FLAG_PUSH);
    if (r < 0) {
        why = g.shown + ": " + reason(r);
        return false;
    }
    return true;
}

int filter_graph_pull(FilterGraph& g, AVFrame* out, std::string& why)
{
    const int r = av_buffersink_get_frame(g.sink, out);
    if (r >= 0)
        return 1;
    if (r == AVERROR(EAGAIN))
        return 0;
    if (r == AVERROR_EOF)
        return -1;
    why = g.shown + ": " + reason(r);
    return -2;
}

void filter_graph_close(FilterGraph& g)
{
    avfilter_graph_free(&g.graph);
    g.source = nullptr;
    g.sink = nullptr;
}
