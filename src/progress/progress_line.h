// SPDX-License-Identifier: GPL-3.0-or-later
// One line of progress on standard error, redrawn in place, when standard
// error is a terminal; nothing at all otherwise.
#pragma once

#include <stdarg.h>
#include <stdint.h>

// Shows phase ("extracting", "writing", "scanning"), the units done of
// total (frames or sectors: unit names them), the bytes moved so far, the
// rate and the time left. Redraws at most ten times a second; the final
// call (done == total) always draws.
void progress_line_update(const char* phase, uint64_t done, uint64_t total, const char* unit, uint64_t bytes);
// Erases the line, so that the next line on standard output reads as if
// no progress had been shown. Does nothing when no line is shown.
void progress_line_clear();
// Text drawn before the progress text from now on ("" for none): a run of
// several conversions names the one going on.
void progress_line_set_label(const char* text);
// One message line on standard error, "PROGRAM: TEXT", with the progress
// line erased first so that the message never stands behind it.
void progress_line_say(const char* program, const char* format, va_list args);
