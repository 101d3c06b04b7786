// SPDX-License-Identifier: GPL-3.0-or-later
// The disc library's reasons and notes as text: the library returns them,
// and the program prints them, one line each under its own name.
#pragma once

#include <string>

// The formatted text, as printf would write it.
std::string report_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
