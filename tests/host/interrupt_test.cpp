// SPDX-License-Identifier: GPL-3.0-or-later
// A run ended by SIGINT, SIGTERM or SIGHUP deletes what it made, as make
// deletes an interrupted target: its working files, and the MIX file once
// it has begun it, never an older file of that name it had not yet opened.
// A new MIX file is begun before the extraction, and takes the chunks in
// place of the working files.
// It says so on standard error and dies of the signal itself, and the next
// run in the folder completes. The run stops itself (the stop shim) at the
// moment the case names, so that the signal lands there and nowhere else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "host_run.h"
#include "process_group.h"

namespace {

const std::vector<unsigned char> OLDER = {'o', 'l', 'd', 'e', 'r'};

// Over an older MIX file, extracting into the working files and writing
// the MIX file from them; into a new one, extracting into it.
enum Moment { EXTRACTING, WRITING, PLACING };

struct InterruptCase {
    int signal;
    const char* name;
    Moment moment;
};

const InterruptCase CASES[] = {
    {SIGINT, "SIGINT", EXTRACTING}, {SIGTERM, "SIGTERM", EXTRACTING}, {SIGHUP, "SIGHUP", EXTRACTING},
    {SIGINT, "SIGINT", WRITING},    {SIGTERM, "SIGTERM", WRITING},    {SIGHUP, "SIGHUP", WRITING},
    {SIGINT, "SIGINT", PLACING},    {SIGTERM, "SIGTERM", PLACING},    {SIGHUP, "SIGHUP", PLACING},
};

const char* moment_name(Moment moment)
{
    return moment == EXTRACTING ? " while extracting" : moment == WRITING ? " while writing" : " while placing";
}

TEST(Interrupts, ARunDeletesWhatItMadeAndDiesOfTheSignal)
{
    TempFolder folder;
    TempFolder logs;
    MadeMovie movie = make_disc(folder, "disc", {"--format=iso", "--movie=frames=400"})[0];
    const std::vector<std::string> disc = list_folder(folder.path());
    const std::vector<std::string> args = {"--cdrom=disc.iso", "OUT.MIX", std::to_string(movie.block),
                                           std::to_string(movie.frames), "15"};
    const std::vector<uint8_t> model =
        expected_mix(movie.content, "OUT.MIX", count_segments(movie.content[0].video), 15, 3);
    const long long whole = static_cast<long long>(model.size());
    for (const InterruptCase& c : CASES) {
        SCOPED_TRACE(std::string(c.name) + moment_name(c.moment));
        // An older file of the name, which a run interrupted before it
        // opens its output must leave alone.
        if (c.moment != PLACING) {
            write_file(folder / "OUT.MIX", OLDER);
        }
        std::vector<std::string> argv = {TAMMIX_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        // Extracting: after the first piece of the working files; writing:
        // after the first piece of the MIX file.
        StartedProcess run =
            start_process(stopping_at_write(c.moment == EXTRACTING ? "DCT_DATA.TMP" : "OUT.MIX", 0, argv),
                          folder.path(), logs / "run.out", logs / "run.err");
        bool stopped = wait_until_one_stopped(run.pid);
        if (c.moment == EXTRACTING) {
            EXPECT_TRUE(read_file(folder / "OUT.MIX") == OLDER);
        } else {
            // Placed, the first piece stored may be all of the data area.
            EXPECT_GT(file_size(folder / "OUT.MIX"), 0);
            EXPECT_LE(file_size(folder / "OUT.MIX"), whole - (c.moment == WRITING ? 1 : 0));
        }
        kill(run.pid, c.signal);
        EXPECT_TRUE(wait_until_pending(run.pid, c.signal));
        continue_group(run.pid);
        ProcessResult r = finish_process(run);
        ASSERT_TRUE(stopped) << "the run did not stop at the moment: " << r.out << r.err;

        EXPECT_EQ(r.killed_by, c.signal) << "status " << r.status;
        EXPECT_EQ(r.out.find("Completed."), std::string::npos) << r.out;
        std::vector<std::string> left = disc;
        if (c.moment == EXTRACTING) {
            EXPECT_EQ(r.err,
                      "tammix: interrupted by " + std::string(c.name) + "; deleted DCT_DATA.TMP, ADPCMDAT.TMP\n");
            EXPECT_TRUE(read_file(folder / "OUT.MIX") == OLDER);
            left.push_back("OUT.MIX");
            std::sort(left.begin(), left.end());
        } else if (c.moment == WRITING) {
            EXPECT_EQ(r.err, "tammix: interrupted by " + std::string(c.name) +
                                 "; deleted DCT_DATA.TMP, ADPCMDAT.TMP, OUT.MIX (unfinished)\n");
        } else {
            EXPECT_EQ(r.err, "tammix: interrupted by " + std::string(c.name) + "; deleted OUT.MIX (unfinished)\n");
        }
        EXPECT_EQ(list_folder(folder.path()), left);

        // Nothing of the interrupted run holds the folder.
        ProcessResult next = run_launched(folder, {}, args);
        EXPECT_EQ(next.status, 0) << next.out << next.err;
        EXPECT_TRUE(read_file(folder / "OUT.MIX") == model);
        EXPECT_EQ(files_besides(folder, disc), std::vector<std::string>{"OUT.MIX"});
        remove_besides(folder, disc);
    }
}

// True once tammix waits in the system call `number` (/proc's view), false
// when it has not within 20 s. The program's name is asked too: before its
// exec the child opens its logs, and a signal there would end it with the
// last run's log still unemptied.
bool wait_until_in_call(pid_t pid, long number)
{
    const std::string want = std::to_string(number) + " ";
    const std::string proc = "/proc/" + std::to_string(pid);
    for (int i = 0; i < 2000; i++) {
        if (read_text(proc + "/comm") == "tammix\n" && read_text(proc + "/syscall").rfind(want, 0) == 0) {
            return true;
        }
        usleep(10000);
    }
    return false;
}

// A MIX file named as a pipe nobody reads: the run waits in its open, and
// each of the signals still ends it there, its working files deleted and
// the pipe left as it was.
TEST(Interrupts, ARunWaitingOnAPipeNobodyReadsEnds)
{
    TempFolder folder;
    TempFolder logs;
    MadeMovie movie = make_disc(folder, "disc", {"--format=iso", "--movie=frames=20"})[0];
    ASSERT_EQ(mkfifo((folder / "OUT.MIX").c_str(), 0600), 0);
    const std::vector<std::string> disc = list_folder(folder.path());
    for (const InterruptCase& c : {CASES[0], CASES[1], CASES[2]}) {
        SCOPED_TRACE(c.name);
        StartedProcess run = start_process({TAMMIX_BIN, "--cdrom=disc.iso", "OUT.MIX", std::to_string(movie.block),
                                            std::to_string(movie.frames), "15"},
                                           folder.path(), logs / "run.out", logs / "run.err");
        const bool waiting = wait_until_in_call(run.pid, SYS_openat);
        kill(run.pid, c.signal);
        const bool ended = wait_until_group_ended(run.pid);
        if (!ended) {
            kill(run.pid, SIGKILL);
        }
        ProcessResult r = finish_process(run);
        ASSERT_TRUE(waiting) << "the run did not wait on the pipe: " << r.out << r.err;
        EXPECT_TRUE(ended) << "the signal did not end the run";
        EXPECT_EQ(r.killed_by, c.signal) << "status " << r.status;
        EXPECT_EQ(r.err, "tammix: interrupted by " + std::string(c.name) + "; deleted DCT_DATA.TMP, ADPCMDAT.TMP\n");
        EXPECT_EQ(list_folder(folder.path()), disc);
    }
}

}  // namespace
