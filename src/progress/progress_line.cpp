// SPDX-License-Identifier: GPL-3.0-or-later
// The line is drawn with a carriage return and overwritten in place; a
// shorter text is padded with spaces over the longer one before it, so no
// terminal control sequences are needed. Everything goes straight to file
// descriptor 2 (no stdio buffer), so it is on the terminal before the next
// line of standard output.
#include "progress/progress_line.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "progress/progress_text.h"

namespace {

constexpr double REDRAW_INTERVAL = 0.1;  // seconds: at most ten redraws a second
// Rate and time left are shown once the phase has run this long, so that a
// first burst does not give a wild estimate.
constexpr double MEASURE_AFTER = 0.5;

struct PhaseStart {
    std::string phase;
    double time;
    uint64_t done;
    uint64_t bytes;
};

PhaseStart current;
bool phase_known = false;
uint64_t last_done = 0;
double last_draw = -1;   // below 0: not drawn yet
size_t shown_width = 0;  // columns the line covers now; 0: none shown
bool terminal_failed = false;
bool clear_at_exit = false;
std::string label;  // drawn before every line's text

double now_seconds()
{
    timespec t;
    // The coarse clock is read without a system call; its few milliseconds
    // of resolution are plenty for a tenth of a second.
#ifdef CLOCK_MONOTONIC_COARSE
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &t) != 0)
#endif
    {
        clock_gettime(CLOCK_MONOTONIC, &t);
    }
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// False once the terminal refused a write: the run goes on without a line.
bool write_stderr(const std::string& text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(2, data, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            terminal_failed = true;
            shown_width = 0;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The widest line that fits: one column short of the terminal's width, so
// that the cursor never reaches the last column and wraps.
size_t usable_width()
{
    winsize size;
    if (ioctl(2, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) {
        return size.ws_col - 1u;
    }
    return 79;
}

void clear_at_exit_handler()
{
    progress_line_clear();
}

void draw(const std::string& text)
{
    std::string line = (label + text).substr(0, usable_width());
    std::string out = "\r" + line;
    if (line.size() < shown_width) {
        out.append(shown_width - line.size(), ' ');
        out.append("\r" + line);
    }
    if (write_stderr(out)) {
        shown_width = line.size() > shown_width ? line.size() : shown_width;
        if (!clear_at_exit) {
            // A run that ends without another line (a signal aside) still
            // leaves the terminal clean.
            clear_at_exit = atexit(clear_at_exit_handler) == 0;
        }
    }
}

}  // namespace

void progress_line_update(const char* phase, uint64_t done, uint64_t total, const char* unit, uint64_t bytes)
{
    double now = now_seconds();
    // A new phase, or the same one begun again, measures from here.
    if (!phase_known || current.phase != phase || done < last_done || bytes < current.bytes) {
        current = PhaseStart{phase, now, done, bytes};
        phase_known = true;
    }
    last_done = done;
    bool final_call = done == total;
    if (!final_call && last_draw >= 0 && now - last_draw < REDRAW_INTERVAL) {
        return;
    }
    // Counted as a draw also when nothing is shown, so that the terminal is
    // asked about at most ten times a second too.
    last_draw = now;
    if (terminal_failed || !isatty(2)) {
        return;
    }

    ProgressFigures figures = {phase, done, total, unit, bytes, -1, -1};
    double elapsed = now - current.time;
    if (elapsed >= MEASURE_AFTER && done > current.done) {
        figures.bytes_per_second = static_cast<double>(bytes - current.bytes) / elapsed;
        double per_unit = elapsed / static_cast<double>(done - current.done);
        figures.seconds_left = done < total ? per_unit * static_cast<double>(total - done) : 0;
    }
    draw(progress_text(figures));
}

void progress_line_set_label(const char* text)
{
    label = text;
}

void progress_line_clear()
{
    if (shown_width == 0) {
        return;
    }
    std::string out = "\r" + std::string(shown_width, ' ') + "\r";
    shown_width = 0;
    write_stderr(out);
}

void progress_line_say(const char* program, const char* format, va_list args)
{
    progress_line_clear();
    char line[1024];
    vsnprintf(line, sizeof line, format, args);
    fprintf(stderr, "%s: %s\n", program, line);
}
