// SPDX-License-Identifier: GPL-3.0-or-later
// The handlers call only what is safe in a signal handler (stat, unlink,
// rmdir, write, sigaction, sigprocmask, raise, _exit) and read only what
// was prepared while the signals were held: the paths to delete are
// resolved when a file is tracked, never in the handler.
#include "interrupts/interrupts.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int HANDLED[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int HANDLED_COUNT = sizeof HANDLED / sizeof HANDLED[0];

// What the handler does with a tracked path.
enum Kind {
    OPENED,  // a file the run opened: deleted while the path leads to that file
    NAMED,   // a file the run makes in a folder of its own: deleted when there
    FOLDER,  // that folder: removed once the files in it are gone
};

// A file of the run's as the handler finds it: the path it deletes (links
// followed, the folder absolute), the name it reports, and for an opened
// file the file that path led to when tracked, so that a file put there
// since is left alone.
struct TrackedFile {
    volatile sig_atomic_t in_use;
    Kind kind;
    bool output;
    dev_t device;
    ino_t inode;
    char path[PATH_MAX];
    char name[PATH_MAX];
};

// An output and two working files, or a folder and the files in it, with
// room to spare.
TrackedFile tracked[8];

const char* program_name = "";

// A signal ignored when the program started (nohup, a background job of a
// script) stays ignored, as a shell leaves it.
bool ignored_at_start[HANDLED_COUNT];
bool dispositions_read = false;

bool stderr_is_terminal = false;

sigset_t held_mask;
sigset_t mask_before_hold;

// The run's one line; filled only in the handler, which the signals never
// interrupt (they are masked while it runs).
char report_line[64 + 2 * PATH_MAX * (sizeof tracked / sizeof tracked[0])];

void append(size_t* used, const char* text)
{
    while (*text != '\0' && *used < sizeof report_line) {
        report_line[(*used)++] = *text++;
    }
}

// Deletes the file if its path still leads to the one tracked.
bool delete_tracked(const TrackedFile& file)
{
    if (file.kind == NAMED) {
        return unlink(file.path) == 0;
    }
    if (file.kind == FOLDER) {
        return rmdir(file.path) == 0;
    }
    struct stat info;
    return stat(file.path, &info) == 0 && info.st_dev == file.device && info.st_ino == file.inode &&
           unlink(file.path) == 0;
}

// Files first, then the folders they were in.
template <typename Deleted> void delete_all(Deleted deleted)
{
    for (int pass = 0; pass < 2; pass++) {
        const bool folders = pass == 1;
        for (TrackedFile& file : tracked) {
            if (file.in_use && (file.kind == FOLDER) == folders && delete_tracked(file)) {
                file.in_use = 0;
                deleted(file);
            }
        }
    }
}

TrackedFile* free_slot()
{
    for (TrackedFile& file : tracked) {
        if (!file.in_use) {
            return &file;
        }
    }
    return nullptr;
}

// Fills slot with its path (path then tail) and name; false when they are
// too long.
bool fill_slot(TrackedFile* slot, Kind kind, const char* path, const char* tail, const char* name)
{
    if (strlen(path) + strlen(tail) >= PATH_MAX || strlen(name) >= PATH_MAX) {
        return false;
    }
    slot->kind = kind;
    strcpy(slot->path, path);
    strcat(slot->path, tail);
    strcpy(slot->name, name);
    slot->output = false;
    return true;
}

void on_run_signal(int signal)
{
    size_t used = 0;
    // Below the progress line, which is left as it stood.
    if (stderr_is_terminal) {
        append(&used, "\n");
    }
    append(&used, program_name);
    append(&used, ": interrupted by ");
    append(&used, interrupts_signal_name(signal));
    const char* joint = "; deleted ";
    delete_all([&](const TrackedFile& file) {
        append(&used, joint);
        append(&used, file.name);
        append(&used, file.output ? " (unfinished)" : "");
        joint = ", ";
    });
    append(&used, "\n");
    ssize_t written = write(2, report_line, used);
    (void)written;  // nothing is left to tell it to
    interrupts_end_by(signal);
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

}  // namespace

void interrupts_handle(void (*handler)(int))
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

void interrupts_clean_up_run(const char* program)
{
    program_name = program;
    interrupts_handle(on_run_signal);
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
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    TrackedFile* slot = nullptr;
    for (TrackedFile& file : tracked) {
        if (file.in_use && file.kind == OPENED && file.device == info.st_dev && file.inode == info.st_ino) {
            slot = &file;
        }
    }
    slot = slot != nullptr ? slot : free_slot();
    if (slot == nullptr) {
        return;
    }
    slot->in_use = 0;
    char* real = realpath(name, nullptr);
    if (fill_slot(slot, OPENED, real != nullptr ? real : name, "", name)) {
        slot->output = output;
        slot->device = info.st_dev;
        slot->inode = info.st_ino;
        slot->in_use = 1;
    }
    free(real);
}

void interrupts_track_folder(const char* folder, const char* const* files, int count)
{
    char* real = realpath(folder, nullptr);
    const char* path = real != nullptr ? real : folder;
    const size_t prefix = strlen(folder);
    for (int i = 0; i < count; i++) {
        TrackedFile* slot = free_slot();
        const bool inside = strncmp(files[i], folder, prefix) == 0;
        if (slot != nullptr &&
            fill_slot(slot, NAMED, inside ? path : "", inside ? files[i] + prefix : files[i], files[i])) {
            slot->output = true;
            slot->in_use = 1;
        }
    }
    TrackedFile* slot = free_slot();
    if (slot != nullptr && fill_slot(slot, FOLDER, path, "", folder)) {
        slot->in_use = 1;
    }
    free(real);
}

void interrupts_output_complete()
{
    for (TrackedFile& file : tracked) {
        if (file.output && file.kind == OPENED) {
            file.in_use = 0;
        }
    }
}

void interrupts_forget_file(const char* name)
{
    const size_t length = strlen(name);
    for (TrackedFile& file : tracked) {
        // A folder takes the files in it along.
        if (file.in_use && strncmp(file.name, name, length) == 0 &&
            (file.name[length] == '\0' || file.name[length] == '/')) {
            file.in_use = 0;
        }
    }
}

void interrupts_delete_tracked(void (*deleted)(const char* name, bool output))
{
    interrupts_hold();
    delete_all([&](const TrackedFile& file) { deleted(file.name, file.output); });
    interrupts_let_go();
}

int interrupts_open_tracked(const char* name, int flags, mode_t mode, bool output)
{
    for (;;) {
        interrupts_hold();
        int fd = open(name, O_WRONLY | O_CREAT | O_NONBLOCK | flags, mode);
        if (fd >= 0) {
            if ((flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
                const int error = errno;
                close(fd);
                interrupts_let_go();
                errno = error;
                return -1;
            }
            interrupts_track_file(name, fd, output);
            interrupts_let_go();
            return fd;
        }
        const int error = errno;
        interrupts_let_go();
        if (error != ENXIO) {
            errno = error;
            return -1;
        }
        // A named pipe nobody reads yet (or a device that is not there):
        // waited on with the signals let go. Without O_CREAT this open
        // makes nothing, and a pipe is never tracked.
        do {
            fd = open(name, O_WRONLY | (flags & (O_CLOEXEC | O_NONBLOCK)));
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno == ENOENT) {
            continue;  // gone meanwhile: begin again
        }
        if (fd < 0) {
            return -1;
        }
        struct stat info;
        if (fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
            return fd;
        }
        close(fd);  // a plain file put there meanwhile: begin again, to track it
    }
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
