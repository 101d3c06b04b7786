// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/platform/work_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/sys.h"
#include "progress/progress_line.h"

static int held_fd = -1;
static bool settled = false;  // work_lock_hold_for_run has decided
static bool refused = false;  // it failed, and said so

// Answers that say this file system or folder cannot be locked, rather than
// that someone holds it. EBADF: NFS carries flock as a byte-range lock,
// which a descriptor opened only for reading (all a folder allows) cannot
// take.
static bool means_no_locking(const char* call, int error)
{
    if (strcmp(call, "open") == 0) {
        return error == EACCES;
    }
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL || error == EBADF;
}

WorkLockState work_lock_take(int* error, const char** call)
{
    if (held_fd >= 0) {
        return WORK_LOCK_HELD;
    }
    *call = "open";
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return means_no_locking(*call, *error) ? WORK_LOCK_NOT_AVAILABLE : WORK_LOCK_FAILED;
    }
    *call = "flock";
    int status;
    do {
        status = flock(fd, LOCK_EX | LOCK_NB);
    } while (status != 0 && errno == EINTR);
    if (status != 0) {
        *error = errno;
        close(fd);
        if (*error == EWOULDBLOCK) {
            return WORK_LOCK_IN_USE;
        }
        return means_no_locking(*call, *error) ? WORK_LOCK_NOT_AVAILABLE : WORK_LOCK_FAILED;
    }
    held_fd = fd;
    return WORK_LOCK_HELD;
}

void work_lock_release()
{
    if (held_fd >= 0) {
        close(held_fd);
        held_fd = -1;
    }
    settled = false;
    refused = false;
}

static void report(const char* text, const char* call, int error)
{
    progress_line_clear();
    fprintf(stderr, "tammix: %s (%s of the current folder: %s)\n", text, call, strerror(error));
}

bool work_lock_hold_for_run()
{
    // Asked again after a failure (a run that would place its chunks in
    // its output, then takes its working files): said once.
    if (settled || refused) {
        return settled;
    }
    int error = 0;
    const char* call = "";
    switch (work_lock_take(&error, &call)) {
    case WORK_LOCK_HELD: break;
    case WORK_LOCK_IN_USE: {
        progress_line_clear();
        fprintf(stderr, "tammix: another run holds this folder for its working files DCT_DATA.TMP and "
                        "ADPCMDAT.TMP; run one at a time here, or this one in another folder\n");
        const char line[] = WORK_LOCK_IN_USE_LINE "\n";
        sys_write_stdout(line, sizeof line - 1);
        sys_exit(1);
    }
    case WORK_LOCK_NOT_AVAILABLE:
        report("the working files cannot be locked here; going on without: a second run in this "
               "folder at the same time would spoil this one",
               call, error);
        break;
    case WORK_LOCK_FAILED:
        report("the working files cannot be locked", call, error);
        refused = true;
        return false;
    }
    settled = true;
    return true;
}
