// SPDX-License-Identifier: GPL-3.0-or-later
// mixinfo: reports on a MIX file and checks every rule of its format.
// The report goes to standard output; each broken rule and every failure is
// one line on standard error. Exit status 0 for a valid file, 1 otherwise.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/version.h"
#include "mix/byte_source.h"
#include "mix/mix_reader.h"
#include "mixinfo/escape.h"
#include "mixinfo/report_format.h"

namespace {

const char USAGE[] = "usage: mixinfo [--json] FILE.MIX\n";

const char HELP[] = "usage: mixinfo [--json] FILE.MIX\n"
                    "Reports on a MIX file written by tammix (its header, frame count, byte\n"
                    "totals, how long its pictures and its sound last) and checks every rule\n"
                    "of the MIX format. FILE.MIX may be a pipe, such as /dev/stdin.\n"
                    "\n"
                    "  --json     print the report as one JSON object\n"
                    "  --help     print this help and exit\n"
                    "  --version  print the version and exit\n"
                    "\n"
                    "Broken rules are listed on standard error, one line each.\n"
                    "Exit status: 0 for a valid file; 1 for a damaged file, a file that cannot\n"
                    "be read, or a usage error.\n";

// Every message line goes out here, so each failure is exactly one line.
void say(const std::string& line)
{
    std::fprintf(stderr, "mixinfo: %s\n", line.c_str());
}

int usage_error(const std::string& problem)
{
    say(problem);
    std::fputs(USAGE, stderr);
    return 1;
}

// Flushes standard output; a full disk or a closed pipe is a failure too.
bool finish_output()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        say(std::string("cannot write the report: ") + std::strerror(errno));
        return false;
    }
    return true;
}

int print_and_exit(const char* text)
{
    std::fputs(text, stdout);
    return finish_output() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    bool json = false;
    bool options_ended = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (!options_ended && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                options_ended = true;
            } else if (arg == "--json") {
                json = true;
            } else if (arg == "--help") {
                return print_and_exit(HELP);
            } else if (arg == "--version") {
                return print_and_exit("mixinfo (tammix) " TAMMIX_VERSION "\n");
            } else {
                return usage_error("unknown option \"" + mixinfo::escape_for_text(arg) + "\"");
            }
        } else if (path != nullptr) {
            return usage_error("more than one file given");
        } else {
            path = argv[i];
        }
    }
    if (path == nullptr) {
        return usage_error("no file given");
    }

    const std::string shown_path = mixinfo::escape_for_text(path);
    mix::FileSource file;
    if (!file.open(path)) {
        say(shown_path + ": cannot open: " + std::strerror(errno));
        return 1;
    }
    // A pipe is read as far as the header says the file goes, like a file.
    if (const char* refusal = mix::source_kind_refusal(file.status(), true)) {
        say(shown_path + ": cannot read: " + refusal);
        return 1;
    }
    const mix::MixReadResult result = mix::mix_read(file);
    if (!result.read_ok) {
        say(shown_path + ": cannot read: " + std::strerror(result.read_errno));
        return 1;
    }

    const mix::MixReport& report = result.report;
    const std::string text = json ? mixinfo::format_report_json(report) : mixinfo::format_report_text(report);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!finish_output()) {
        return 1;
    }
    // In JSON form the broken rules are in the object's "errors".
    if (!json) {
        for (const std::string& error : report.errors) {
            say(error);
        }
    }
    return report.valid() ? 0 : 1;
}
