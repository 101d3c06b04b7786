// SPDX-License-Identifier: GPL-3.0-or-later
// The handlers call only what is safe in a signal handler (stat, unlink,
// write, kill, sigaction, sigprocmask, raise, _exit) and read only what
// was prepared while the signals were held: the paths to delete are
// resolved when a file is tracked, never in the handler.
#include "host/platform/interrupts.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

const int HANDLED[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int HANDLED_COUNT = sizeof HANDLED / sizeof HANDLED[0];

// A file of the run's as the handler finds it: the path it deletes (links
// followed, the folder absolute), the name it reports, and the file that
// path led to when tracked, so that a file put there since is left alone.
struct TrackedFile {
    volatile sig_atomic_t in_use;
    bool output;
    dev_t device;
    ino_t inode;
    char path[PATH_MAX];
    char name[PATH_MAX];
};

// The MIX file and the two working files, with room to spare.
TrackedFile tracked[4];

// A signal ignored when the program started (nohup, a background job of a
// script) stays ignored, as a shell leaves it.
bool ignored_at_start[HANDLED_COUNT];
bool dispositions_read = false;

bool stderr_is_terminal = false;

sigset_t held_mask;
sigset_t mask_before_hold;

volatile sig_atomic_t conversion_pid = 0;
volatile sig_atomic_t received_signal = 0;

// The run's one line; filled only in the handler, which the signals never
// interrupt (they are masked while it runs).
char report_line[64 + 2 * PATH_MAX * (sizeof tracked / sizeof tracked[0])];

void append(size_t* used, const char* text)
{
    while (*text != '\0' && *used < sizeof report_line) {
        report_line[(*used)++] = *text++;
    }
}

// Deletes the file if name still leads to the one tracked.
bool delete_tracked(const TrackedFile& file)
{
    struct stat info;
    return stat(file.path, &info) == 0 && info.st_dev == file.device && info.st_ino == file.inode &&
           unlink(file.path) == 0;
}

void on_run_signal(int signal)
{
    size_t used = 0;
    // Below the progress line, which is left as it stood.
    if (stderr_is_terminal) {
        append(&used, "\n");
    }
    append(&used, "tammix: interrupted by ");
    append(&used, interrupts_signal_name(signal));
    const char* joint = "; deleted ";
    for (TrackedFile& file : tracked) {
        if (file.in_use && delete_tracked(file)) {
            append(&used, joint);
            append(&used, file.name);
            append(&used, file.output ? " (unfinished)" : "");
            joint = ", ";
        }
    }
    append(&used, "\n");
    ssize_t written = write(2, report_line, used);
    (void)written;  // nothing is left to tell it to
    interrupts_end_by(signal);
}

void on_batch_signal(int signal)
{
    pid_t child = conversion_pid;
    if (child <= 0) {
        interrupts_end_by(signal);
    }
    received_signal = signal;
    kill(child, signal);
}

void read_dispositions()
{
    if (dispositions_read) {
        return;
    }
    for (int i = 0; i < HANDLED_COUNT; ++i) {
        struct sigaction now;
        ignored_at_start[i] = sigaction(HANDLED[i], nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
    }
    sigemptyset(&held_mask);
    for (int signal : HANDLED) {
        sigaddset(&held_mask, signal);
    }
    stderr_is_terminal = isatty(2) == 1;
    dispositions_read = true;
}

void install(void (*handler)(int))
{
    read_dispositions();
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_mask = held_mask;
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < HANDLED_COUNT; ++i) {
        if (!ignored_at_start[i]) {
            sigaction(HANDLED[i], &action, nullptr);
        }
    }
}

}  // namespace

void interrupts_clean_up_run()
{
    install(on_run_signal);
}

void interrupts_hold()
{
    read_dispositions();
    sigprocmask(SIG_BLOCK, &held_mask, &mask_before_hold);
}

void interrupts_let_go()
{
    sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
}

void interrupts_track_file(const char* name, int fd, bool output)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || strlen(name) >= PATH_MAX) {
        return;
    }
    TrackedFile* free_slot = nullptr;
    for (TrackedFile& file : tracked) {
        if (!file.in_use || (file.device == info.st_dev && file.inode == info.st_ino)) {
            free_slot = &file;
            break;
        }
    }
    if (free_slot == nullptr) {
        return;
    }
    free_slot->in_use = 0;
    char* real = realpath(name, nullptr);
    const char* path = real != nullptr ? real : name;
    if (strlen(path) < PATH_MAX) {
        strcpy(free_slot->path, path);
        strcpy(free_slot->name, name);
        free_slot->output = output;
        free_slot->device = info.st_dev;
        free_slot->inode = info.st_ino;
        free_slot->in_use = 1;
    }
    free(real);
}

void interrupts_output_complete()
{
    for (TrackedFile& file : tracked) {
        if (file.output) {
            file.in_use = 0;
        }
    }
}

void interrupts_forget_file(const char* name)
{
    for (TrackedFile& file : tracked) {
        if (file.in_use && strcmp(file.name, name) == 0) {
            file.in_use = 0;
        }
    }
}

void interrupts_delete_tracked(void (*deleted)(const char* name, bool output))
{
    interrupts_hold();
    for (TrackedFile& file : tracked) {
        if (file.in_use && delete_tracked(file)) {
            file.in_use = 0;
            deleted(file.name, file.output);
        }
    }
    interrupts_let_go();
}

void interrupts_pass_to_conversions()
{
    install(on_batch_signal);
}

pid_t interrupts_fork_conversion()
{
    const pid_t batch = getpid();
    interrupts_hold();
    pid_t child = fork();
    if (child == 0) {
        conversion_pid = 0;
        received_signal = 0;
        interrupts_clean_up_run();
#ifdef __linux__
        // A batch ended by a signal it cannot catch (SIGKILL) still ends its
        // conversion, which then cleans up as for any other signal.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && getppid() != batch) {
            raise(SIGTERM);
        }
#endif
    } else if (child > 0) {
        conversion_pid = child;
    }
    interrupts_let_go();
    return child;
}

pid_t interrupts_wait_conversion(pid_t child, int* wait_status)
{
    // Waited for without being reaped, so that the pid signals are passed
    // to stays this child's until it is no longer used.
    siginfo_t info;
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    interrupts_hold();
    conversion_pid = 0;
    pid_t got;
    do {
        got = waitpid(child, wait_status, 0);
    } while (got < 0 && errno == EINTR);
    const int error = errno;
    interrupts_let_go();
    errno = error;
    return got;
}

const char* interrupts_signal_name(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

int interrupts_received()
{
    return received_signal;
}

void interrupts_end_by(int signal)
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    raise(signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    // Not reached: the signal's default action ends the process.
    _exit(128 + signal);
}
