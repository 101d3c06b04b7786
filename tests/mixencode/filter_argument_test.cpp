// SPDX-License-Identifier: GPL-3.0-or-later
// A value escaped as one filter argument comes out of libavfilter's own
// graph parser as it went in, whatever characters it holds, and the graph
// around it stays the one written.
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include "mixencode/filter_graph.h"
#include "mixencode/subtitle_burn.h"

namespace {

// The graph's text parsed as ffmpeg parses -vf: its filters' count and the
// value of the metadata filter's "value" option.
bool parse(const std::string& text, unsigned& filters, std::string& value)
{
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterInOut *inputs = nullptr, *outputs = nullptr;
    const int r = avfilter_graph_parse2(graph, text.c_str(), &inputs, &outputs);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    filters = r >= 0 ? graph->nb_filters : 0;
    value.clear();
    for (unsigned i = 0; r >= 0 && i < graph->nb_filters; i++) {
        uint8_t* got = nullptr;
        if (av_opt_get(graph->filters[i], "value", AV_OPT_SEARCH_CHILDREN, &got) >= 0 && got)
            value = reinterpret_cast<char*>(got);
        av_free(got);
    }
    avfilter_graph_free(&graph);
    return r >= 0;
}

const char* const HOSTILE[] = {
    "plain.srt",         "a:b.srt",         "x,y.srt",      "it's.srt",          "[in]sub.srt", "sub[out].srt",
    "back\\slash.srt",   "semi;colon.srt",  "eq=uals.srt",  " lead.srt",         "trail.srt ",  "''",
    "a\\:b\\,c\\'d.srt", "x',hflip,'y.srt", "x:value=evil", "];[nullsink] null", "\\",          "tab\there.srt",
};

TEST(FilterArgument, EveryNameComesBackWholeAndTheGraphIsUnchanged)
{
    for (const char* name : HOSTILE) {
        const std::string text = "metadata=mode=add:key=k:value=" + filter_argument(name) + ",null";
        unsigned filters = 0;
        std::string value;
        ASSERT_TRUE(parse(text, filters, value)) << name << " as " << text;
        EXPECT_EQ(filters, 2u) << name << " as " << text;
        EXPECT_EQ(value, name) << " as " << text;
    }
}

TEST(FilterArgument, TheSubtitlesGraphNamesTheFileThroughTheFileProtocol)
{
    // Whatever the name, the filter is given file: and the name, and the
    // pictures are laid out for the console's pixels: 256 x 8/7 wide.
    const std::string text = subtitle_graph_text("x:y,z[1]'s.srt", 240);
    EXPECT_EQ(text.rfind("subtitles=filename=", 0), 0u) << text;
    EXPECT_NE(text.find(":original_size=293x240"), std::string::npos) << text;
    const std::string swapped = "metadata=mode=add:key=k:value=" + text.substr(19, text.find(":original_size") - 19);
    unsigned filters = 0;
    std::string value;
    ASSERT_TRUE(parse(swapped, filters, value)) << swapped;
    EXPECT_EQ(filters, 1u);
    EXPECT_EQ(value, "file:x:y,z[1]'s.srt");
}

}  // namespace
