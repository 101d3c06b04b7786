// SPDX-License-Identifier: GPL-3.0-or-later
#include "options/command_line.h"

#include <errno.h>
#include <getopt.h>
#include <stdio.h>
#include <string.h>

namespace {

// getopt_long hands back a program's option as its place in the table plus
// this, so that no id meets a short option's letter.
constexpr int FIRST_LONG = 256;

size_t option_count(const CommandLineForm& form)
{
    size_t n = 0;
    while (form.options[n].name != nullptr) {
        ++n;
    }
    return n;
}

// The name of option `val` as getopt_long reports it, with its dashes.
std::string option_name(const CommandLineForm& form, int val)
{
    if (val == 'h') {
        return "--help";
    }
    if (val == 'V') {
        return "--version";
    }
    return std::string("--") + form.options[val - FIRST_LONG].name;
}

// An unknown long option, or an abbreviation that fits more than one
// (--help and --version among them).
std::string unknown_long(const std::vector<option>& table, const char* arg)
{
    const std::string name(arg + 2, strcspn(arg + 2, "="));
    std::string fits;
    int count = 0;
    for (const option& known : table) {
        if (known.name != nullptr && strncmp(known.name, name.c_str(), name.size()) == 0) {
            fits += std::string(count++ > 0 ? ", --" : "--") + known.name;
        }
    }
    if (count > 1) {
        return "option '--" + name + "' is ambiguous: " + fits;
    }
    return std::string("unknown option '") + arg + "'";
}

CommandLineEnd print_text(const CommandLineForm& form, bool help)
{
    if (!help) {
        printf("%s\n", form.version_line);
    } else if (form.print_help != nullptr) {
        form.print_help();
    } else {
        fputs(form.help, stdout);
    }
    return CommandLineEnd{false, finish_standard_output(form.program) ? 0 : 1};
}

}  // namespace

std::string shown_argument(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char hex[5];
            snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

CommandLineEnd usage_error(const char* program, const std::string& why)
{
    fprintf(stderr, "%s: %s (try '%s --help')\n", program, shown_argument(why).c_str(), program);
    return CommandLineEnd{false, 1};
}

bool finish_standard_output(const char* program)
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "%s: cannot write to standard output: %s\n", program, strerror(errno));
        return false;
    }
    return true;
}

CommandLineEnd read_command_line(int argc, char** argv, const CommandLineForm& form, const OptionHandler& take,
                                 std::vector<const char*>* arguments)
{
    std::vector<option> table;
    const size_t count = option_count(form);
    for (size_t i = 0; i < count; ++i) {
        const int has_arg = form.options[i].value != nullptr ? required_argument : no_argument;
        table.push_back(option{form.options[i].name, has_arg, nullptr, FIRST_LONG + static_cast<int>(i)});
    }
    table.push_back(option{"help", no_argument, nullptr, 'h'});
    table.push_back(option{"version", no_argument, nullptr, 'V'});
    table.push_back(option{nullptr, 0, nullptr, 0});
    // "+": stop at the first argument; "-": every argument handed back in its
    // place (also under POSIXLY_CORRECT). ":": a missing value is told apart
    // from an unknown option. getopt_long's own messages are off, for ours.
    const char* letters = form.order == OptionOrder::first ? "+:hV" : "-:hV";
    opterr = 0;
    optind = 0;
    for (;;) {
        const int c = getopt_long(argc, argv, letters, table.data(), nullptr);
        if (c == -1) {
            break;
        }
        if (c == 1) {
            arguments->push_back(optarg);
        } else if (c == 'h' || c == 'V') {
            return print_text(form, c == 'h');
        } else if (c == ':') {
            const std::string name = option_name(form, optopt);
            return usage_error(form.program, "option '" + name + "' needs a value: " + name + "=" +
                                                 form.options[optopt - FIRST_LONG].value);
        } else if (c == '?' && optopt == 0) {
            return usage_error(form.program, unknown_long(table, argv[optind - 1]));
        } else if (c == '?' && (optopt >= FIRST_LONG || optopt == 'h' || optopt == 'V')) {
            return usage_error(form.program, "option '" + option_name(form, optopt) + "' takes no value");
        } else if (c == '?') {
            return usage_error(form.program, std::string("unknown option '-") + static_cast<char>(optopt) + "'");
        } else {
            const std::string why = take(form.options[c - FIRST_LONG].id, optarg);
            if (!why.empty()) {
                return usage_error(form.program, why);
            }
        }
    }
    for (int i = optind; i < argc; ++i) {
        arguments->push_back(argv[i]);
    }
    return CommandLineEnd{true, 0};
}
