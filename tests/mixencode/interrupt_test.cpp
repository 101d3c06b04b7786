// SPDX-License-Identifier: GPL-3.0-or-later
// mixencode ended by SIGINT, SIGTERM or SIGHUP: its temporary MIX file and,
// for INPUT -, its copy of standard input are deleted, NEW.MIX is never
// made, one line says so and mixencode dies of the signal. The run stops
// itself (the stop shim) while it copies standard input or writes the MIX
// file, so that the signal lands there.
#include <gtest/gtest.h>
#include <signal.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "process.h"
#include "process_group.h"
#include "temp_folder.h"

namespace {

// A Y4M of noise at the PC-FX's 256x240.
void write_noise_y4m(const std::string& path, int frames)
{
    std::string out = "YUV4MPEG2 W256 H240 F30:1 Ip A1:1 C420jpeg\n";
    std::mt19937 random(7);
    for (int f = 0; f < frames; f++) {
        out += "FRAME\n";
        for (int i = 0; i < 256 * 240 * 3 / 2; i++) {
            out += static_cast<char>(random() & 0xFF);
        }
    }
    write_text(path, out);
}

struct InterruptCase {
    const char* name;
    bool from_stdin;
    const char* stop_at;  // the stop shim's file name
    long long bytes;
    const char* deleted;  // a pattern of what the line names
};

const char* const SPOOL = "\\.mixencode-input\\.[A-Za-z0-9]{6}";
const char* const TEMPORARY = "\\.NEW\\.MIX\\.[A-Za-z0-9]{6} \\(unfinished\\)";

TEST(MixencodeInterrupts, ItsFilesGoAndItDiesOfTheSignal)
{
    TempFolder folder;
    TempFolder logs;
    write_noise_y4m(folder / "in.y4m", 6);
    const std::vector<std::string> before = list_folder(folder.path());
    const InterruptCase cases[] = {
        {"writing the MIX file", false, ".NEW.MIX.*", 0, TEMPORARY},
        {"copying standard input", true, ".mixencode-input.*", 100000, SPOOL},
        {"writing the MIX file of standard input", true, ".NEW.MIX.*", 0, nullptr},
    };
    const std::pair<int, const char*> signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const InterruptCase& c : cases) {
        for (const auto& s : signals) {
            SCOPED_TRACE(std::string(c.name) + ", " + s.second);
            const std::string command = std::string("exec ") + MIXENCODE_BIN + " --size=400000 --sound=none " +
                                        (c.from_stdin ? "- NEW.MIX < in.y4m" : "in.y4m NEW.MIX");
            StartedProcess run = start_process(stopping_at_write(c.stop_at, c.bytes, {"/bin/sh", "-c", command}),
                                               folder.path(), logs / "run.out", logs / "run.err");
            const bool stopped = wait_until_one_stopped(run.pid);
            kill(run.pid, s.first);
            EXPECT_TRUE(wait_until_pending(run.pid, s.first));
            continue_group(run.pid);
            ProcessResult r = finish_process(run);
            ASSERT_TRUE(stopped) << "mixencode did not stop there: " << r.out << r.err;
            EXPECT_EQ(r.killed_by, s.first) << "status " << r.status << ": " << r.err;
            const std::string deleted = c.deleted != nullptr ? c.deleted : std::string(SPOOL) + ", " + TEMPORARY;
            EXPECT_TRUE(std::regex_search(r.err, std::regex("(^|\n)mixencode: interrupted by " + std::string(s.second) +
                                                            "; deleted " + deleted + "\n$")))
                << r.err;
            EXPECT_EQ(list_folder(folder.path()), before);
        }
    }
}

}  // namespace
