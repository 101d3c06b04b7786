// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/movie_run.h"

#include "tammix/batch/batch_output.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/run/entry.h"
#include "progress/progress_line.h"
#include "tammix/batch/batch_output.h"
#include "tammix/cdrom_service.h"
#include "tammix/platform/interrupts.h"

namespace {

// Runs one conversion in a forked child and reports how it ended. One pipe carries the child's
// standard output, whose last line becomes the result; a second carries a copy of its standard
// error. The parent reads the output to its end, waits for the child, then collects the messages,
// and that order matters. This descriptor is the child's end of the message pipe; -1 means nothing
// is copied.
int message_fd = -1;

// The child's standard error stream: each write goes to standard error as
// before, and a copy to the batch, which keeps the lines with the movie.
// The copy's pipe does not block: lines beyond what it holds are only on
// standard error.
ssize_t write_both(void*, const char* bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t put = write(2, bytes + done, size - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            break;
        }
        done += static_cast<size_t>(put);
    }
    // One failed write, such as on a full pipe, ends the copying for the rest of the run.
    if (message_fd >= 0 && write(message_fd, bytes, size) < 0) {
        message_fd = -1;
    }
    // Claims the full size even after a failure, so the stream is not put into its error state.
    return static_cast<ssize_t>(size);
}

void copy_standard_error(int fd)
{
    message_fd = fd;
    cookie_io_functions_t io = {nullptr, write_both, nullptr, nullptr};
    FILE* both = fopencookie(nullptr, "w", io);
    if (both != nullptr) {
        // Line buffering passes text on as lines end and does not hold it until the buffer fills.
        setvbuf(both, nullptr, _IOLBF, BUFSIZ);
        stderr = both;
    }
}

// The 8 is the length of "tammix: ": "tammix: disk full" is kept as "disk full", and a line with
// nothing after the prefix is dropped.
std::vector<std::string> messages_of(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::string line : text_lines(text)) {
        if (line.compare(0, 8, "tammix: ") == 0) {
            line.erase(0, 8);
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

[[noreturn]] void run_in_child(int out_fd, const char* source, const std::vector<std::string>& args,
                               const std::string& label)
{
    // _exit skips the stdio flush and exit handlers inherited from the parent.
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
    // argv ends with a null pointer as for main, and the count passed below leaves it out.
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
        // Ends at the end of the data or on an error. On the message pipe, which does not block,
        // an empty pipe also ends it and the text so far is returned.
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

// Trailing newlines go first, so "a\nb\n\n" gives "b" and not an empty line.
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
    // Not exited, status -1: what each early return and an end by signal report.
    MovieRun run = {false, -1, "", {}};
    int fds[2];
    int messages[2];
    if (pipe(fds) != 0) {
        run.last_line = std::string("the run could not be started: ") + strerror(errno);
        return run;
    }
    if (pipe2(messages, O_CLOEXEC | O_NONBLOCK) != 0) {
        run.last_line = std::string("the run could not be started: ") + strerror(errno);
        close(fds[0]);
        close(fds[1]);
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
        close(messages[0]);
        close(messages[1]);
        return run;
    }
    if (child == 0) {
        close(fds[0]);
        close(messages[0]);
        copy_standard_error(messages[1]);
        run_in_child(fds[1], source, args, label);
    }
    // The parent has to give up its own write ends, or read_all would never see the end of the
    // output.
    close(fds[1]);
    close(messages[1]);
    // Read before waiting: a child with more output than the pipe holds would block in write, and
    // a parent already waiting would never empty it.
    std::string out = read_all(fds[0]);
    close(fds[0]);
    int wait_status = 0;
    const pid_t waited = interrupts_wait_conversion(child, &wait_status);
    // The child has ended by now, so its messages are already in the pipe.
    run.messages = messages_of(read_all(messages[0]));
    close(messages[0]);
    if (waited < 0) {
        run.last_line = std::string("the run's end could not be learned: ") + strerror(errno);
        return run;
    }
    if (WIFEXITED(wait_status)) {
        run.exited = true;
        run.status = WEXITSTATUS(wait_status);
        run.last_line = last_line_of(out);
        // A silent child still gets a line, so the caller has something to show.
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
