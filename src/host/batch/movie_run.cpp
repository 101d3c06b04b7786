// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/batch/movie_run.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/run/entry.h"
#include "host/cdrom_service.h"
#include "host/platform/interrupts.h"
#include "progress/progress_line.h"

namespace {

[[noreturn]] void run_in_child(int out_fd, const char* source, const std::vector<std::string>& args,
                               const std::string& label)
{
    if (dup2(out_fd, 1) != 1) {
        _exit(127);
    }
    close(out_fd);
    progress_line_set_label(label.c_str());
    // As a fresh run of the command would: the source opened anew, nothing
    // kept from the scan's reads.
    host_cdrom_select(source);
    std::vector<char*> argv;
    static char program[] = "tammix";
    argv.push_back(program);
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    int status = tammix_main(static_cast<int>(argv.size()) - 1, argv.data(), host_cdrom_service());
    fflush(stdout);
    exit(status);
}

std::string read_all(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

std::string last_line_of(std::string text)
{
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    size_t at = text.rfind('\n');
    return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace

MovieRun run_movie(const char* source, const std::vector<std::string>& args, const std::string& label)
{
    MovieRun run = {false, -1, ""};
    int fds[2];
    if (pipe(fds) != 0) {
        run.last_line = std::string("the run could not be started: ") + strerror(errno);
        return run;
    }
    // What this process has buffered must not be written a second time by
    // the child's exit.
    fflush(stdout);
    pid_t child = interrupts_fork_conversion();
    if (child < 0) {
        run.last_line = std::string("the run could not be started: ") + strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return run;
    }
    if (child == 0) {
        close(fds[0]);
        run_in_child(fds[1], source, args, label);
    }
    close(fds[1]);
    std::string out = read_all(fds[0]);
    close(fds[0]);
    int wait_status = 0;
    if (interrupts_wait_conversion(child, &wait_status) < 0) {
        run.last_line = std::string("the run's end could not be learned: ") + strerror(errno);
        return run;
    }
    if (WIFEXITED(wait_status)) {
        run.exited = true;
        run.status = WEXITSTATUS(wait_status);
        run.last_line = last_line_of(out);
        if (run.last_line.empty()) {
            run.last_line = "the run ended without a line, status " + std::to_string(run.status);
        }
    } else if (WIFSIGNALED(wait_status)) {
        run.last_line = std::string("the run was ended by signal ") + std::to_string(WTERMSIG(wait_status)) + " (" +
                        strsignal(WTERMSIG(wait_status)) + ")";
    } else {
        run.last_line = "the run ended in an unknown way";
    }
    return run;
}
