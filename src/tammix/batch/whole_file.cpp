// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/whole_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace {

// Puts a text on disk under a temporary name and renames it over the target only after write, sync
// and close have all succeeded. The write loop goes on after a partial write and leaves the reason
// of a failure in errno, which the caller saves at once, before close or unlink can change it.
bool write_all(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            // A write that takes nothing sets no errno, so one is supplied for the message.
            if (put == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

bool write_whole_file(const std::string& name, const std::string& text, std::string* why)
{
    // The process number keeps two runs that write the same name apart.
    const std::string temporary = name + ".tmp" + std::to_string(getpid());
    // O_EXCL refuses a temporary name that already exists instead of writing into that file.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *why = "cannot create " + temporary + ": " + strerror(errno);
        return false;
    }
    const char* failed = nullptr;
    int error = 0;
    if (!write_all(fd, text)) {
        failed = "cannot write ";
        error = errno;
    } else if (fsync(fd) != 0) {
        failed = "cannot sync ";
        error = errno;
    }
    // Closed after a failure too, but the first failure is the one reported.
    if (close(fd) != 0 && failed == nullptr) {
        failed = "cannot close ";
        error = errno;
    }
    if (failed == nullptr && rename(temporary.c_str(), name.c_str()) != 0) {
        failed = "cannot rename ";
        error = errno;
    }
    if (failed != nullptr) {
        *why = failed + temporary + ": " + strerror(error);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
