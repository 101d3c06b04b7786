// SPDX-License-Identifier: GPL-3.0-or-later
// mixinfo: reports on a MIX file and checks every rule of its format.
// The report goes to standard output; each broken rule and every failure is
// one line on standard error. Exit status 0 for a valid file, 1 otherwise.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/version.h"
#include "mix/byte_source.h"
#include "mix/mix_reader.h"
#include "mixinfo/escape.h"
#include "mixinfo/report_format.h"
#include "options/command_line.h"

namespace {

const char HELP[] = "usage: mixinfo [--json] FILE.MIX\n"
                    "Reports on a MIX file written by tammix (its header, frame count, byte\n"
                    "totals, how long its pictures and its sound last) and checks every rule\n"
                    "of the MIX format. FILE.MIX may be a pipe, such as /dev/stdin.\n"
                    "\n"
                    "  --json         print the report as one JSON object\n"
                    "  -h, --help     print this help and exit\n"
                    "  -V, --version  print the version and exit\n"
                    "\n"
                    "Broken rules are listed on standard error, one line each.\n"
                    "Exit status: 0 for a valid file; 1 for a damaged file, a file that cannot\n"
                    "be read, or a usage error.\n";

// Every message line goes out here, so each failure is exactly one line.
void say(const std::string& line)
{
    std::fprintf(stderr, "mixinfo: %s\n", line.c_str());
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

enum MixinfoOption { JSON };

const OptionSpec OPTIONS[] = {{"json", nullptr, JSON}, {nullptr, nullptr, 0}};

// The command line: the report's form and the one file.
CommandLineEnd read_options(int argc, char** argv, bool* json, const char** path)
{
    const CommandLineForm form = {"mixinfo", "mixinfo (tammix) " TAMMIX_VERSION, OPTIONS, OptionOrder::anywhere, HELP,
                                  nullptr};
    std::vector<const char*> files;
    const CommandLineEnd end = read_command_line(
        argc, argv, form,
        [&](int, const char*) {
            *json = true;
            return std::string();
        },
        &files);
    if (!end.run) {
        return end;
    }
    if (files.size() != 1) {
        return usage_error("mixinfo", files.empty() ? "no file given" : "more than one file given");
    }
    *path = files[0];
    return end;
}

}  // namespace

int main(int argc, char** argv)
{
    bool json = false;
    const char* path = nullptr;
    const CommandLineEnd end = read_options(argc, argv, &json, &path);
    if (!end.run) {
        return end.status;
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
