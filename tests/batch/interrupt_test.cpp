// SPDX-License-Identifier: GPL-3.0-or-later
// tammix --convert-all ended by SIGINT, SIGTERM or SIGHUP: the signal is
// passed on to the running conversion, which deletes what it made; the
// batch waits for it, begins no other movie and dies of the same signal,
// leaving no process behind and no file but the movies it finished. The
// conversion stops itself (the stop shim) at the moment the case names,
// so that the signal lands there and nowhere else. A batch killed outright
// (SIGKILL) cannot wait, but its conversion is sent SIGTERM as it goes and
// cleans up all the same.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch_fixture.h"
#include "process_group.h"

namespace {

// Each movie's MIX file is new, so its conversion takes the chunks
// straight into it, from its first piece on, in place of working files.
struct InterruptCase {
    int signal;
    const char* name;
    bool to_group;  // to every process of the group, as a terminal's ^C; else to the batch alone
};

const InterruptCase CASES[] = {
    {SIGINT, "SIGINT", false},
    {SIGTERM, "SIGTERM", false},
    {SIGHUP, "SIGHUP", false},
    {SIGINT, "SIGINT", true},
};

// What an interrupted conversion's line names.
std::string deleted_files(const std::string& mix)
{
    return mix + " (unfinished)";
}

TEST(ConvertAllInterrupted, EndsItsConversionAndLeavesNothingRunning)
{
    TempFolder folder;
    TempFolder logs;
    BatchDisc disc = make_batch_disc(folder, {"--movie=frames=20", "--movie=frames=400", "--movie=frames=20"});
    ProcessResult scan = run_in_batch(disc, {"--scan"});
    std::vector<Listed> rows = table_rows(scan.out);
    ASSERT_EQ(rows.size(), 3u) << scan.out;
    run_printed_commands(disc, rows);
    const long long whole = file_size(disc.ref + "/MOVIE2.MIX");
    const std::string movie2 = disc.batch + "/MOVIE2.MIX";
    const std::string first_done = movie_line(1, rows[0], "Completed.") + "\n";

    for (const InterruptCase& c : CASES) {
        SCOPED_TRACE(std::string(c.name) + (c.to_group ? ", to the group" : ""));
        // After the first piece of MOVIE2.MIX.
        std::vector<std::string> argv = {TAMMIX_BIN, "--cdrom=../" + disc.image, "--convert-all"};
        argv = stopping_at_write("MOVIE2.MIX", 0, argv);
        StartedProcess batch = start_process(argv, disc.batch, logs / "batch.out", logs / "batch.err");
        bool stopped = wait_until_one_stopped(batch.pid);
        EXPECT_EQ(read_text(logs / "batch.out"), scan.out + "\n" + first_done) << "movie 2 is not the one begun";
        EXPECT_GT(file_size(movie2), 0);
        EXPECT_LE(file_size(movie2), whole);
        kill(c.to_group ? -batch.pid : batch.pid, c.signal);
        EXPECT_TRUE(wait_until_pending(batch.pid, c.signal)) << "the signal did not reach the conversion";
        continue_group(batch.pid);
        ProcessResult r = finish_process(batch);
        ASSERT_TRUE(stopped) << "the conversion did not stop at the moment: " << r.out << r.err;

        EXPECT_EQ(r.killed_by, c.signal) << "status " << r.status;
        EXPECT_EQ(group_members(batch.pid), std::vector<pid_t>{}) << "a process of the batch is left";
        EXPECT_EQ(processes_in_folder(disc.batch), std::vector<pid_t>{}) << "a process runs in the batch's folder";
        EXPECT_EQ(r.out, scan.out + "\n" + first_done +
                             movie_line(2, rows[1],
                                        "the run was ended by signal " + std::to_string(c.signal) + " (" +
                                            strsignal(c.signal) + ")") +
                             "\n");
        const std::string name = c.name;
        EXPECT_EQ(r.err, "tammix: interrupted by " + name + "; deleted " + deleted_files("MOVIE2.MIX") +
                             "\ntammix: --convert-all interrupted by " + name +
                             " during movie 2 of 3; no later one was begun\n");
        EXPECT_EQ(list_folder(disc.batch), std::vector<std::string>{"MOVIE1.MIX"});
        expect_same_file(disc, "MOVIE1.MIX");

        // The folder is free again: the rerun converts the rest.
        ProcessResult rerun = run_in_batch(disc, {"--convert-all"});
        EXPECT_EQ(
            batch_lines(rerun.out),
            (std::vector<std::string>{movie_line(1, rows[0], "skipped: the file exists (--force writes over it)."),
                                      movie_line(2, rows[1], "Completed."), movie_line(3, rows[2], "Completed."),
                                      "2 of 3 movies converted, 0 failed, 1 skipped."}))
            << rerun.err;
        for (const char* done : {"MOVIE2.MIX", "MOVIE3.MIX"}) {
            expect_same_file(disc, done);
        }
        for (const std::string& file : list_folder(disc.batch)) {
            remove((disc.batch + "/" + file).c_str());
        }
    }
}

// The conversion waits inside a write of MOVIE2.MIX (not stopped: a
// stopped process left alone is sent SIGHUP by the system, which would
// hide what is tested) until the batch is gone.
TEST(ConvertAllInterrupted, ABatchKilledOutrightStillEndsItsConversion)
{
    TempFolder folder;
    TempFolder logs;
    BatchDisc disc = make_batch_disc(folder, {"--movie=frames=20", "--movie=frames=400"});
    ASSERT_EQ(mkfifo((logs / "go").c_str(), 0600), 0);
    StartedProcess batch = start_process(
        waiting_at_write("MOVIE2.MIX", 0, logs / "go", {TAMMIX_BIN, "--cdrom=../" + disc.image, "--convert-all"}),
        disc.batch, logs / "batch.out", logs / "batch.err");
    int go = open_when_read(logs / "go");
    ASSERT_GE(go, 0) << "the conversion did not reach MOVIE2.MIX";
    kill(batch.pid, SIGKILL);
    ProcessResult r = finish_process(batch);
    EXPECT_EQ(r.killed_by, SIGKILL);
    EXPECT_TRUE(wait_until_group_ended(batch.pid)) << "the conversion went on";
    close(go);
    EXPECT_EQ(processes_in_folder(disc.batch), std::vector<pid_t>{});
    EXPECT_EQ(read_text(logs / "batch.err"),
              "tammix: interrupted by SIGTERM; deleted " + deleted_files("MOVIE2.MIX") + "\n");
    EXPECT_EQ(list_folder(disc.batch), std::vector<std::string>{"MOVIE1.MIX"});
}

}  // namespace
