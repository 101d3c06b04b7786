// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/report.h"

#include <stdarg.h>
#include <stdio.h>

std::string report_text(const char* format, ...)
{
    char line[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}
