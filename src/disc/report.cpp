// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/report.h"

#include <stdarg.h>
#include <stdio.h>

#include "progress/progress_line.h"

static const char* report_program = "tammix";

void cdrom_report_as(const char* program)
{
    report_program = program;
}

void cdrom_report_list(const char* format, va_list args)
{
    char line[2048];
    vsnprintf(line, sizeof line, format, args);
    progress_line_clear();
    fprintf(stderr, "%s: %s\n", report_program, line);
}

void cdrom_report(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    cdrom_report_list(format, args);
    va_end(args);
}
