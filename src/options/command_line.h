// SPDX-License-Identifier: GPL-3.0-or-later
// The one command line of every program, over getopt_long: --name=value and
// --name value, -h/--help, -V/--version, "--" ends the options, and one
// style of message after a wrong one, one line on standard error,
// "PROGRAM: why (try 'PROGRAM --help')", and exit status 1.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One long option of a program.
struct OptionSpec {
    const char* name;   // without the dashes: "cdrom"
    const char* value;  // the value's name in messages ("SOURCE"); nullptr: the option takes none
    int id;             // what the program's handler is given for it
};

enum class OptionOrder {
    anywhere,  // options and arguments mixed, in any order
    first,     // options only before the first argument, so that "-1" after it is an argument
};

struct CommandLineForm {
    const char* program;        // the name every message begins with
    const char* version_line;   // printed by --version, without the newline
    const OptionSpec* options;  // the program's own, ended by one with a null name
    OptionOrder order;
    const char* help;      // printed by --help, unless print_help is given
    void (*print_help)();  // prints the help to standard output
};

// Called for each option in the order given: an empty answer takes it, any
// other is the reason it is refused.
using OptionHandler = std::function<std::string(int id, const char* value)>;

// How reading a command line ended.
struct CommandLineEnd {
    bool run;    // go on with the arguments read
    int status;  // else exit with this: 0 after --help or --version, 1 after a usage error
};

// Reads the options, handing each to `take`, and puts the other arguments
// into `arguments` in their order. --help, --version and every usage error
// are printed here.
CommandLineEnd read_command_line(int argc, char** argv, const CommandLineForm& form, const OptionHandler& take,
                                 std::vector<const char*>* arguments);

// A usage error found once the options are read: the reason and the hint,
// one line on standard error (control characters shown as \xNN); ends with
// status 1.
CommandLineEnd usage_error(const char* program, const std::string& why);

// An argument as messages show it, on one line: control characters as \xNN.
std::string shown_argument(const std::string& text);

// Flushes standard output: false, with a line on standard error, when it
// cannot be written (a full disk, a closed pipe).
bool finish_standard_output(const char* program);
