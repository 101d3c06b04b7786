// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/frame_fit.h"

#include <stdio.h>

// Brings an input's pictures to the rate and frame count of another movie. The rate is met by an
// fps filter that fit_graph_text appends to the decoder's graph, the count by calling fit_turn
// once per picture, with the totals kept in FrameFit. fit_note words those totals afterwards;
// fit_refusal words the error when the counts differ.
std::string fit_graph_text(const std::string& user_graph, bool fit, unsigned fps)
{
    std::string text = user_graph;
    if (fit)
        text += (text.empty() ? "" : ",") + std::string("fps=fps=") + std::to_string(fps);
    return text;
}

int fit_turn(FrameFit& f, int got, Picture& p)
{
    if (f.count && f.given >= f.count) {
        if (got == 1)
            f.cut++;
        return 0;
    }
    if (got == 1) {
        f.taken++;
        f.given++;
        if (f.count)
            f.last = p;
        return 1;
    }
    // With the input at its end, the saved picture fills the count: 3 pictures for a count of 5
    // end with taken 3 and given 5. Without a count, or with no picture to repeat, the frames end
    // here.
    if (!f.count || f.taken == 0)
        return 0;
    p = f.last;
    f.given++;
    return 1;
}

std::string fit_note(const FrameFit& f, const std::string& input, unsigned fps)
{
    std::string note = input + ": its pictures taken at " + std::to_string(fps) +
                       " frames a second by their times: " + std::to_string(f.taken + f.cut) + " frames";
    if (f.given > f.taken) {
        const uint64_t more = f.given - f.taken;
        note += ", the last one repeated " + (more == 1 ? std::string("once") : std::to_string(more) + " times") +
                " to make the original's " + std::to_string(f.given);
    } else if (f.cut)
        note += ", the last " + (f.cut == 1 ? std::string("one") : std::to_string(f.cut)) +
                " left out to make the original's " + std::to_string(f.given);
    return note;
}

std::string rate_text(int num, int den)
{
    if (num <= 0 || den <= 0)
        return "an unknown rate";
    char text[32];
    snprintf(text, sizeof text, "%.3f", static_cast<double>(num) / den);
    std::string t = text;
    // The decimal point stops the trimming before it reaches the whole number: "30.000" becomes
    // "30." and then "30", not "3". 30000/1001 gives "29.97".
    while (t.back() == '0')
        t.pop_back();
    if (t.back() == '.')
        t.pop_back();
    return t;
}

std::string fit_refusal(const std::string& input, uint64_t pictures, int rate_num, int rate_den, bool variable,
                        const std::string& original, uint64_t frames, unsigned fps)
{
    std::string rate = rate_text(rate_num, rate_den);
    if (variable)
        rate = "a variable rate (" + rate + " on average)";
    else if (rate_num > 0 && rate_den > 0)
        rate += " frames a second";
    return "--like " + original + " has " + std::to_string(frames) + " frames at " + std::to_string(fps) +
           " frames a second, the pictures of " + input + " " + std::to_string(pictures) + " at " + rate +
           ": give --fit to take them at the original's rate and count";
}
