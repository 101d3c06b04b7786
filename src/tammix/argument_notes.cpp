// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/argument_notes.h"

#include <stdio.h>
#include <string.h>

#include "core/run/command_line.h"
#include "options/command_line.h"

namespace {

// A number as written: blanks, a sign, digits, and nothing after them.
bool is_plain_number(const char* text)
{
    text += strspn(text, " \t\n\v\f\r");
    text += *text == '+' || *text == '-';
    const size_t digits = strspn(text, "0123456789");
    return digits > 0 && text[digits] == '\0';
}

// An option given after the first argument, where options are no longer
// read: "--json", "--cdrom=x". A negative number is no option.
bool looks_like_option(const char* text)
{
    return text[0] == '-' && text[1] == '-' &&
           ((text[2] >= 'a' && text[2] <= 'z') || (text[2] >= 'A' && text[2] <= 'Z'));
}

const char* const OPTIONS_GO_FIRST = " (options go before the filename)";

}  // namespace

void note_argument_readings(const std::vector<const char*>& arguments)
{
    // With fewer than three the run prints the usage lines and nothing more.
    if (arguments.size() < 3) {
        return;
    }
    static const char* const NAMES[] = {"FPS", "Sampling_rate"};
    for (size_t i = 3; i < arguments.size() && i < 5; ++i) {
        const char* text = arguments[i];
        if (!is_plain_number(text)) {
            fprintf(stderr, "tammix: %s '%s' is no number; read as %u, as the original tool reads it%s\n", NAMES[i - 3],
                    shown_argument(text).c_str(), static_cast<unsigned>(read_byte_argument(text)),
                    looks_like_option(text) ? OPTIONS_GO_FIRST : "");
        }
    }
    for (size_t i = 5; i < arguments.size(); ++i) {
        fprintf(stderr, "tammix: argument '%s' after Sampling_rate is ignored, as the original tool ignores it%s\n",
                shown_argument(arguments[i]).c_str(), looks_like_option(arguments[i]) ? OPTIONS_GO_FIRST : "");
    }
}
