// SPDX-License-Identifier: GPL-3.0-or-later
// The report line of the disc library: why a disc cannot be opened or read,
// one line each on standard error (off any progress line), so that standard
// output keeps exactly the program's own lines.
#pragma once

#include <stdarg.h>

// Writes the program's name ("tammix" unless set), ": " and the formatted
// text as one line to standard error.
void cdrom_report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with the arguments in a va_list.
void cdrom_report_list(const char* format, va_list args);
// The name the lines begin with, for the other programs over the library.
void cdrom_report_as(const char* program);
