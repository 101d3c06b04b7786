// SPDX-License-Identifier: GPL-3.0-or-later
// mixput ended by SIGINT, SIGTERM or SIGHUP while it writes the copy: the
// hidden folder beside OUTPUT goes with the part-written files in it, the
// source and the folder are as they were, one line says so and mixput
// dies of the signal. The run stops itself (the stop shim) after the
// copy's first sectors, so that the signal lands there.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>
#include <vector>

#include "process_group.h"
#include "programs.h"

namespace {

// A movie of `frames` frames, each of video bytes and a mono sound chunk.
std::string movie_option(int frames, int video, int seed)
{
    std::string list;
    for (int i = 0; i < frames; i++) {
        list += (list.empty() ? "" : "/") + std::to_string(video + 100 * i) + ":526";
    }
    return "--movie=sizes=" + list + ",seed=" + std::to_string(seed);
}

TEST(MixputInterrupts, TheDraftsGoAndMixputDiesOfTheSignal)
{
    TempFolder folder;
    TempFolder logs;
    const int32_t block = run_maker(folder, "old", {movie_option(12, 2000, 1), "--tail-audio=600"}).movies[0].block;
    const int32_t other = run_maker(folder, "new", {movie_option(12, 1800, 2)}).movies[0].block;
    ProcessResult made = run_tammix(folder.path(), {"--cdrom=new.cue", "NEW.MIX", std::to_string(other), "12", "15"});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    const std::vector<std::string> before = list_folder(folder.path());
    const std::vector<unsigned char> source = read_file(folder / "old.bin");
    const std::pair<int, const char*> signals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto& s : signals) {
        SCOPED_TRACE(s.second);
        StartedProcess run = start_process(
            stopping_at_write("copy.bin", 100 * 2352,
                              {MIXPUT_BIN, "--cdrom=old.cue", "copy.cue", std::to_string(block) + "=NEW.MIX"}),
            folder.path(), logs / "run.out", logs / "run.err");
        const bool stopped = wait_until_one_stopped(run.pid);
        kill(run.pid, s.first);
        EXPECT_TRUE(wait_until_pending(run.pid, s.first));
        continue_group(run.pid);
        ProcessResult r = finish_process(run);
        ASSERT_TRUE(stopped) << "mixput did not stop while writing: " << r.out << r.err;
        EXPECT_EQ(r.killed_by, s.first) << "status " << r.status << ": " << r.err;
        EXPECT_TRUE(std::regex_match(r.err, std::regex("mixput: interrupted by " + std::string(s.second) +
                                                       "; deleted \\./\\.mixput-[A-Za-z0-9]{6}/copy\\.bin "
                                                       "\\(unfinished\\), \\./\\.mixput-[A-Za-z0-9]{6}\n")))
            << r.err;
        EXPECT_EQ(list_folder(folder.path()), before);
        EXPECT_TRUE(read_file(folder / "old.bin") == source);
    }
}

}  // namespace
