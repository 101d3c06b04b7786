// SPDX-License-Identifier: GPL-3.0-or-later
// A filter graph of FFmpeg's libavfilter between a source of pictures and
// the encoder: the graph's text read by the library's own parser, never by
// a shell, so a user's --vf is any graph ffmpeg -vf takes.
#pragma once

#include <stdint.h>

#include <string>

struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;

// What the graph's source is given: every picture alike.
struct GraphInput {
    int width = 0, height = 0, format = -1;
    int time_num = 1, time_den = 1;      // of the pictures' timestamps
    int aspect_num = 0, aspect_den = 1;  // of a pixel; 0: not known
};

struct FilterGraph {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    GraphInput input;
    std::string shown;  // how a failure names the graph
};

// text: a graph of one input and one output. sink_format >= 0 makes the
// graph give pictures of that format only. False with why, the library's
// reason in it.
bool filter_graph_open(FilterGraph& g, const std::string& text, const GraphInput& input, int sink_format,
                       const std::string& shown, std::string& why);
// Gives the graph a picture (left blank), or with frame null, the end at
// end_time (in the pictures' time base).
bool filter_graph_push(FilterGraph& g, AVFrame* frame, int64_t end_time, std::string& why);
// The graph's next picture into out: 1, 0 when it needs another, -1 after
// its last, -2 on a failure (why).
int filter_graph_pull(FilterGraph& g, AVFrame* out, std::string& why);
void filter_graph_close(FilterGraph& g);

// A value as one argument of a filter in a graph's text, escaped at both
// levels the parser unescapes (the option's and the graph's), so that no
// character of it (':', ',', '\'', '[', '\\', ';', spaces at its ends)
// changes the graph. Empty on a failure to allocate.
std::string filter_argument(const std::string& value);
