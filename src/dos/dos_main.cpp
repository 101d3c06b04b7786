// SPDX-License-Identifier: GPL-3.0-or-later
// From the start-up code to the common entry: the argument vector out of
// the command tail in the program segment prefix, then the run, then the
// exit with the run's status.
#include "base/sys.h"
#include "core/run/entry.h"
#include "dos/mscdex.h"

#include <stdint.h>

// The program segment prefix at offset 0 of the segment (linker script).
extern "C" const uint8_t dos_psp[256];

namespace {

// The command tail: its length at 80h, the text from 81h, ended by CR.
constexpr int TAIL_LENGTH = 0x80;
constexpr int TAIL_TEXT = 0x81;
constexpr int TAIL_MAX = 127;
// A tail of 127 characters holds at most 64 words.
constexpr int MAX_ARGS = 1 + 64;

char arg_text[TAIL_MAX + 1];
char* arg_vector[MAX_ARGS + 1];

bool is_separator(char c)
{
    return c == ' ' || c == '\t';
}

// Splits the tail at blanks; DOS names hold none, so there is no quoting.
int split_command_tail()
{
    int length = dos_psp[TAIL_LENGTH];
    if (length > TAIL_MAX) {
        length = TAIL_MAX;
    }
    int argc = 0;
    static char program_name[] = "TAMMIX";
    arg_vector[argc++] = program_name;
    bool in_word = false;
    for (int i = 0; i < length; ++i) {
        char c = static_cast<char>(dos_psp[TAIL_TEXT + i]);
        if (c == '\r') {
            arg_text[i] = '\0';
            break;
        }
        if (is_separator(c)) {
            arg_text[i] = '\0';
            in_word = false;
            continue;
        }
        arg_text[i] = c;
        if (!in_word && argc < MAX_ARGS) {
            arg_vector[argc++] = &arg_text[i];
        }
        in_word = true;
    }
    arg_vector[argc] = nullptr;
    return argc;
}

}  // namespace

extern "C" [[noreturn]] void dos_main()
{
    int argc = split_command_tail();
    sys_exit(tammix_main(argc, arg_vector, &mscdex_service));
}
