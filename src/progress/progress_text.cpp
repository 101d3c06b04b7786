// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/progress_text.h"

#include <inttypes.h>
#include <stdio.h>

static std::string megabytes(double bytes)
{
    char text[32];
    double mb = bytes / 1e6;
    // One decimal while it tells something, whole numbers beyond.
    snprintf(text, sizeof text, mb < 100 ? "%.1f MB" : "%.0f MB", mb);
    return text;
}

static std::string duration(double seconds)
{
    // Rounded up, so that "0:00 left" is only shown at the very end; an
    // estimate beyond 99:59:59 (a stalled drive) is shown as that.
    const uint64_t longest = 99 * 3600 + 59 * 60 + 59;
    const double limit = static_cast<double>(longest);
    uint64_t whole = static_cast<uint64_t>(seconds < limit ? seconds : limit);
    if (static_cast<double>(whole) < seconds && whole < longest) {
        ++whole;
    }
    char text[48];
    if (whole >= 3600) {
        snprintf(text, sizeof text, "%" PRIu64 ":%02u:%02u", whole / 3600, static_cast<unsigned>(whole / 60 % 60),
                 static_cast<unsigned>(whole % 60));
    } else {
        snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(whole / 60), static_cast<unsigned>(whole % 60));
    }
    return text;
}

std::string progress_text(const ProgressFigures& figures)
{
    char head[128];
    if (figures.total > 0) {
        uint64_t percent =
            figures.done >= figures.total
                ? 100
                : static_cast<uint64_t>(100.0 * static_cast<double>(figures.done) / static_cast<double>(figures.total));
        snprintf(head, sizeof head, "%s %" PRIu64 "/%" PRIu64 " %s (%" PRIu64 "%%)", figures.phase, figures.done,
                 figures.total, figures.unit, percent);
    } else {
        snprintf(head, sizeof head, "%s %" PRIu64 " %s", figures.phase, figures.done, figures.unit);
    }
    std::string text = head;
    text += ", " + megabytes(static_cast<double>(figures.bytes));
    if (figures.bytes_per_second >= 0) {
        text += ", " + megabytes(figures.bytes_per_second) + "/s";
    }
    if (figures.seconds_left >= 0) {
        text += ", " + duration(figures.seconds_left) + " left";
    }
    return text;
}
