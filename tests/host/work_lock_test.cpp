// SPDX-License-Identifier: GPL-3.0-or-later
// One run at a time per folder: the working files have fixed names in the
// current folder, so a run holds the folder from before it makes them. A
// second run there is refused before it touches anything; a run that is
// killed leaves no lock behind; where the file system has no locks, the run
// says so and goes on as before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "host_run.h"

namespace {

const char IN_USE_LINE[] = "DCT_DATA.TMP is in use by another run.\n";

// The whole file in one read: the loop below compares 28 MB a pair.
std::vector<uint8_t> read_whole(const std::string& path)
{
    std::vector<uint8_t> bytes;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0) {
            close(fd);
        }
        return bytes;
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    close(fd);
    return bytes;
}

// The command line of tammix with these arguments under the launcher's
// time limit.
std::vector<std::string> launched(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {FAULT_LAUNCHER_BIN, "--timeout=" + std::to_string(RUN_TIME_LIMIT_SECONDS), "--",
                                     TAMMIX_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::vector<std::string> convert_args(const std::string& out, const MadeMovie& movie)
{
    return {"--cdrom=disc.iso", out, std::to_string(movie.block), std::to_string(movie.frames), "15"};
}

std::vector<uint8_t> model_mix(const MadeMovie& movie, const std::string& name)
{
    return expected_mix(movie.content, name, count_segments(movie.content[0].video), 15, 3);
}

// Standard error holds exactly one line of the host's own.
// Tries a lock of our own on the folder, for up to 10 s, until it is
// refused (held) or taken (not held); true once it came to that.
bool wait_for_folder_lock(const std::string& folder, bool held)
{
    int probe = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (probe < 0) {
        return false;
    }
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool reached = false;
    while (!reached && std::chrono::steady_clock::now() < give_up) {
        if (flock(probe, LOCK_EX | LOCK_NB) == 0) {
            flock(probe, LOCK_UN);
            reached = !held;
        } else {
            reached = held && errno == EWOULDBLOCK;
        }
        if (!reached) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    close(probe);
    return reached;
}

bool one_line_of_ours(const std::string& err)
{
    return err.rfind("tammix: ", 0) == 0 && err.find('\n') == err.size() - 1;
}

// Two runs of different lengths (about 11 and 17 MB of chunks), started
// together in one folder 40 times, the second 0 to 40 ms after the first.
// Each run either completes with exactly the MIX file it writes alone, or
// is refused at once and leaves nothing; never are both refused.
TEST(OneRunPerFolder, RunsStartedTogetherNeverSpoilEachOther)
{
    TempFolder folder;
    TempFolder logs;
    std::vector<MadeMovie> movies =
        make_disc(folder, "disc", {"--format=iso", "--movie=frames=2000", "--movie=frames=3000"});
    ASSERT_EQ(movies.size(), 2u);
    std::vector<std::string> disc = list_folder(folder.path());
    const std::string names[2] = {"A.MIX", "B.MIX"};

    std::vector<uint8_t> alone[2];
    for (int i = 0; i < 2; ++i) {
        ProcessResult r = run_launched(folder, {}, convert_args(names[i], movies[i]));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        alone[i] = read_whole(folder / names[i]);
        ASSERT_TRUE(alone[i] == model_mix(movies[i], names[i])) << names[i];
    }
    remove_besides(folder, disc);

    const int pairs = 40;
    const int spread_us = 40000;
    std::mt19937 random(20261220);
    int refused = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        // The delays cover 0 to 40 ms evenly, each at a random point of its
        // own slice; which run starts first is random too.
        int delay_us = pair * spread_us / pairs + static_cast<int>(random() % (spread_us / pairs));
        int first = static_cast<int>(random() % 2);
        SCOPED_TRACE("pair " + std::to_string(pair) + ": " + names[first] + " first, the other " +
                     std::to_string(delay_us) + " us later");
        StartedProcess runs[2];
        runs[first] = start_process(launched(convert_args(names[first], movies[first])), folder.path(),
                                    logs / (names[first] + ".out"), logs / (names[first] + ".err"));
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
        runs[1 - first] = start_process(launched(convert_args(names[1 - first], movies[1 - first])), folder.path(),
                                        logs / (names[1 - first] + ".out"), logs / (names[1 - first] + ".err"));
        ProcessResult results[2] = {finish_process(runs[0]), finish_process(runs[1])};

        std::vector<std::string> expected_files = disc;
        int completed = 0;
        for (int i = 0; i < 2; ++i) {
            const ProcessResult& r = results[i];
            SCOPED_TRACE(names[i]);
            if (r.status == 0) {
                ++completed;
                EXPECT_EQ(after_disc_line(r.out), success_lines(movies[i], false));
                EXPECT_EQ(r.err, "");
                EXPECT_TRUE(read_whole(folder / names[i]) == alone[i]) << "a completed run wrote a wrong file";
                expected_files.push_back(names[i]);
            } else {
                ++refused;
                EXPECT_EQ(r.status, 1) << r.out << r.err;
                EXPECT_EQ(after_disc_line(r.out), std::to_string(movies[i].block) + "\n" + IN_USE_LINE);
                EXPECT_TRUE(one_line_of_ours(r.err)) << r.err;
            }
        }
        EXPECT_GE(completed, 1) << "both runs were refused";
        // Nothing of a refused run, no working file left by the other.
        std::sort(expected_files.begin(), expected_files.end());
        EXPECT_EQ(list_folder(folder.path()), expected_files);
        remove_besides(folder, disc);
    }
    // The runs did overlap: without that the loop would prove nothing.
    EXPECT_GT(refused, 0);
    printf("%d of %d pairs overlapped: one run refused\n", refused, pairs);
}

// Killed with SIGKILL while it extracts, a run leaves its working files
// behind but no hold on the folder: the next run empties them and completes.
// An older MIX file keeps the runs to their working files.
TEST(OneRunPerFolder, AKilledRunDoesNotKeepTheNextOneOut)
{
    TempFolder folder;
    TempFolder logs;
    MadeMovie movie = make_disc(folder, "disc", {"--format=iso", "--movie=frames=3000"})[0];
    std::vector<std::string> disc = list_folder(folder.path());

    bool killed_mid_extraction = false;
    for (int attempt = 0; attempt < 20 && !killed_mid_extraction; ++attempt) {
        write_text(folder / "OUT.MIX", "older");
        StartedProcess run = start_process({TAMMIX_BIN, "--cdrom=disc.iso", "OUT.MIX", std::to_string(movie.block),
                                            std::to_string(movie.frames), "15"},
                                           folder.path(), logs / "killed.out", logs / "killed.err");
        // Killed once its first chunks have reached DCT_DATA.TMP.
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        struct stat info;
        while (std::chrono::steady_clock::now() < give_up &&
               !(stat((folder / "DCT_DATA.TMP").c_str(), &info) == 0 && info.st_size > 0) &&
               waitpid(run.pid, nullptr, WNOHANG) == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        kill(run.pid, SIGKILL);
        ProcessResult r = finish_process(run);
        // The MIX file is replaced only once the extraction is over.
        bool extracting = read_text(folder / "OUT.MIX") == "older";
        killed_mid_extraction =
            r.status == 128 + SIGKILL && extracting &&
            files_besides(folder, disc) == std::vector<std::string>{"ADPCMDAT.TMP", "DCT_DATA.TMP", "OUT.MIX"};
        if (!killed_mid_extraction) {
            remove_besides(folder, disc);
        }
    }
    ASSERT_TRUE(killed_mid_extraction) << "no run was caught extracting";

    ProcessResult r = run_launched(folder, {}, convert_args("OUT.MIX", movie));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(after_disc_line(r.out), success_lines(movie, false));
    EXPECT_TRUE(read_file(folder / "OUT.MIX") == model_mix(movie, "OUT.MIX"));
    EXPECT_EQ(files_besides(folder, disc), std::vector<std::string>{"OUT.MIX"});
}

// The lock is flock on the folder itself, as util-linux's flock(1) takes
// it: while flock(1) holds the folder, a run is refused before it creates a
// file, also when it reaches the folder by another name (a symbolic link);
// once flock(1) has let go, the same run completes.
TEST(OneRunPerFolder, AFolderHeldByFlockIsRefused)
{
    TempFolder folder;
    TempFolder logs;
    MadeMovie movie = make_disc(folder, "disc", {"--format=iso", "--movie=frames=3"})[0];
    std::vector<std::string> disc = list_folder(folder.path());
    write_file(folder / "DCT_DATA.TMP", {'o', 't', 'h', 'e', 'r'});
    std::vector<std::string> before = list_folder(folder.path());

    StartedProcess holder = start_process({"/usr/bin/flock", "--exclusive", folder.path(), "/bin/sleep", "30"},
                                          folder.path(), logs / "flock.out", logs / "flock.err");
    ASSERT_TRUE(wait_for_folder_lock(folder.path(), true)) << "flock(1) did not take the folder";

    ProcessResult r = run_launched(folder, {}, convert_args("OUT.MIX", movie));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_disc_line(r.out), std::to_string(movie.block) + "\n" + IN_USE_LINE);
    EXPECT_TRUE(one_line_of_ours(r.err)) << r.err;
    EXPECT_EQ(list_folder(folder.path()), before);
    ASSERT_EQ(symlink(folder.path().c_str(), (logs / "same").c_str()), 0);
    r = run_process(launched(convert_args("OUT.MIX", movie)), logs / "same");
    EXPECT_EQ(after_disc_line(r.out), std::to_string(movie.block) + "\n" + IN_USE_LINE);
    EXPECT_EQ(list_folder(folder.path()), before);
    EXPECT_EQ(read_file(folder / "DCT_DATA.TMP"), (std::vector<unsigned char>{'o', 't', 'h', 'e', 'r'}));

    kill(-holder.pid, SIGTERM);
    finish_process(holder);
    // flock(1)'s child, sleep, holds the lock too, and may still be ending.
    ASSERT_TRUE(wait_for_folder_lock(folder.path(), false)) << "the folder stayed locked after flock(1) ended";
    r = run_launched(folder, {}, convert_args("OUT.MIX", movie));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(after_disc_line(r.out), success_lines(movie, false));
    EXPECT_TRUE(read_file(folder / "OUT.MIX") == model_mix(movie, "OUT.MIX"));
    EXPECT_EQ(files_besides(folder, disc), std::vector<std::string>{"OUT.MIX"});
}

// Where the folder cannot be locked, the run says so on standard error and
// converts as it always did; only an answer that says nothing about
// locking (here EIO) stops it, as a working file that cannot be opened.
// The answers come from a stand-in for flock preloaded into the run.
TEST(OneRunPerFolder, WithoutLocksTheRunGoesOnAndSaysSo)
{
    TempFolder folder;
    MadeMovie movie = make_disc(folder, "disc", {"--format=iso", "--movie=frames=3"})[0];
    std::vector<std::string> disc = list_folder(folder.path());
    struct {
        int error;
        bool goes_on;
    } cases[] = {
        {ENOLCK, true}, {EOPNOTSUPP, true}, {EINVAL, true}, {EBADF, true}, {EIO, false},
    };
    const char* sanitizer = getenv("ASAN_OPTIONS");
    std::string asan_options = std::string(sanitizer != nullptr ? sanitizer : "") +
                               (sanitizer != nullptr && *sanitizer != '\0' ? ":" : "") + "verify_asan_link_order=0";
    for (const auto& c : cases) {
        SCOPED_TRACE(strerror(c.error));
        // A sanitized tammix would object to a library loaded before its
        // runtime.
        std::vector<std::string> argv = {"/usr/bin/env", std::string("LD_PRELOAD=") + FLOCK_SHIM_LIB,
                                         "FLOCK_SHIM_ERRNO=" + std::to_string(c.error), "ASAN_OPTIONS=" + asan_options,
                                         TAMMIX_BIN};
        std::vector<std::string> args = convert_args("OUT.MIX", movie);
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessResult r = run_process(argv, folder.path());
        EXPECT_TRUE(one_line_of_ours(r.err)) << r.err;
        EXPECT_NE(r.err.find(strerror(c.error)), std::string::npos) << r.err;
        if (c.goes_on) {
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            EXPECT_EQ(after_disc_line(r.out), success_lines(movie, false));
            EXPECT_NE(r.err.find("going on without"), std::string::npos) << r.err;
            EXPECT_TRUE(read_file(folder / "OUT.MIX") == model_mix(movie, "OUT.MIX"));
            EXPECT_EQ(files_besides(folder, disc), std::vector<std::string>{"OUT.MIX"});
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(after_disc_line(r.out), std::to_string(movie.block) + "\nFile open error.\n");
            EXPECT_EQ(list_folder(folder.path()), disc);
        }
        remove_besides(folder, disc);
    }
}

// A folder that can be written to but not read (mode 0300) cannot be
// opened to be locked; the working files can still be made there, so the
// run goes on as before and says so. The superuser is run without its
// capabilities, which would open the folder anyway.
TEST(OneRunPerFolder, AFolderThatCannotBeReadIsUsedWithoutTheLock)
{
    TempFolder folder;
    MadeMovie movie = make_disc(folder, "disc", {"--format=iso", "--movie=frames=3"})[0];
    std::vector<std::string> argv = {TAMMIX_BIN};
    if (geteuid() == 0) {
        argv = {"/usr/bin/setpriv", "--inh-caps=-all", "--bounding-set=-all", TAMMIX_BIN};
    }
    std::vector<std::string> args = convert_args("OUT.MIX", movie);
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_EQ(chmod(folder.path().c_str(), 0300), 0);
    ProcessResult r = run_process(argv, folder.path());
    ASSERT_EQ(chmod(folder.path().c_str(), 0700), 0);
    if (r.err.rfind("setpriv:", 0) == 0) {
        GTEST_SKIP() << "the capabilities cannot be dropped here: " << r.err;
    }
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(after_disc_line(r.out), success_lines(movie, false));
    EXPECT_TRUE(one_line_of_ours(r.err)) << r.err;
    EXPECT_NE(r.err.find("going on without"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(strerror(EACCES)), std::string::npos) << r.err;
    EXPECT_TRUE(read_file(folder / "OUT.MIX") == model_mix(movie, "OUT.MIX"));
}

// --scan, --help and --version take no hold: they run while another run
// holds the folder.
TEST(OneRunPerFolder, ScanHelpAndVersionTakeNoHoldABatchTakesItFirst)
{
    TempFolder folder;
    MadeMovie movie = make_disc(folder, "disc", {"--format=iso", "--movie=frames=8"})[0];
    int holder = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--cdrom=disc.iso", "--scan"}, {"--help"}, {"--version"}}) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        ProcessResult r = run_launched(folder, {}, args);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out.find("in use"), std::string::npos) << r.out;
    }
    ProcessResult r = run_launched(folder, {}, convert_args("OUT.MIX", movie));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_disc_line(r.out), std::to_string(movie.block) + "\n" + IN_USE_LINE);
    // A batch holds the folder from before its scan: refused at once,
    // nothing scanned or written.
    std::vector<std::string> before = list_folder(folder.path());
    r = run_launched(folder, {}, {"--cdrom=disc.iso", "--convert-all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, IN_USE_LINE);
    EXPECT_EQ(list_folder(folder.path()), before);
    close(holder);
}

}  // namespace
