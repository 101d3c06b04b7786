// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a program, passes every write (and fwrite, whose writes
// the C library makes inside itself, and copy_file_range, whose bytes the
// kernel writes) on to the C library's and stops the
// process (SIGSTOP) once, right after the write that takes the bytes
// written to files named STOP_SHIM_FILE (a name ending in * : whose names
// begin so) past STOP_SHIM_BYTES: a test finds the program standing still
// at that point of its work, every time.
// The count is the process's own, so a forked child counts afresh. With
// STOP_SHIM_FIFO it waits instead, running, until the named pipe there is
// opened for writing and written to or closed.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);
using FwriteCall = size_t (*)(const void*, size_t, size_t, FILE*);
using CopyCall = ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned);

long long written = 0;
bool stopped = false;

// True when fd is open on a file whose last name part is name.
bool is_named(int fd, const char* name)
{
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) {
        return false;
    }
    path[n] = '\0';
    const char* slash = strrchr(path, '/');
    const char* base = slash != nullptr ? slash + 1 : path;
    const size_t length = strlen(name);
    if (length > 0 && name[length - 1] == '*') {
        return strncmp(base, name, length - 1) == 0;
    }
    return strcmp(base, name) == 0;
}

// Counts done bytes written to fd and stops once they pass the mark.
void count_written(int fd, long long done)
{
    const char* name = getenv("STOP_SHIM_FILE");
    const char* bytes = getenv("STOP_SHIM_BYTES");
    if (!stopped && done > 0 && fd > 2 && name != nullptr && is_named(fd, name)) {
        written += done;
        if (written > (bytes != nullptr ? atoll(bytes) : 0)) {
            stopped = true;
            const char* fifo = getenv("STOP_SHIM_FIFO");
            if (fifo == nullptr) {
                raise(SIGSTOP);
            } else {
                int wait_fd = open(fifo, O_RDONLY);
                char byte;
                while (wait_fd >= 0 && read(wait_fd, &byte, 1) < 0 && errno == EINTR) {
                }
                if (wait_fd >= 0) {
                    close(wait_fd);
                }
            }
        }
    }
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t n)
{
    static WriteCall real = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
    ssize_t done = real(fd, data, n);
    count_written(fd, done);
    return done;
}

extern "C" size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    static FwriteCall real = reinterpret_cast<FwriteCall>(dlsym(RTLD_NEXT, "fwrite"));
    size_t done = real(data, size, count, stream);
    count_written(fileno(stream), static_cast<long long>(done * size));
    return done;
}

extern "C" ssize_t copy_file_range(int in, off64_t* in_at, int out, off64_t* out_at, size_t n, unsigned flags)
{
    static CopyCall real = reinterpret_cast<CopyCall>(dlsym(RTLD_NEXT, "copy_file_range"));
    ssize_t done = real(in, in_at, out, out_at, n, flags);
    count_written(out, done);
    return done;
}
