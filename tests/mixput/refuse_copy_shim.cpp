// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a program, lets copy_file_range copy at most
// REFUSE_COPY_AFTER bytes in all and then answers -1 with errno
// REFUSE_COPY_ERRNO, as a kernel or file system that refuses the call, or
// a call failing half-way, does.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

using CopyCall = ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned);

long long copied = 0;

}  // namespace

extern "C" ssize_t copy_file_range(int in, off64_t* in_at, int out, off64_t* out_at, size_t n, unsigned flags)
{
    static CopyCall real = reinterpret_cast<CopyCall>(dlsym(RTLD_NEXT, "copy_file_range"));
    const char* after = getenv("REFUSE_COPY_AFTER");
    const char* code = getenv("REFUSE_COPY_ERRNO");
    const long long allowed = (after != nullptr ? atoll(after) : 0) - copied;
    if (allowed <= 0) {
        errno = code != nullptr ? atoi(code) : ENOSYS;
        return -1;
    }
    const ssize_t done = real(in, in_at, out, out_at, n < static_cast<size_t>(allowed) ? n : allowed, flags);
    if (done > 0) {
        copied += done;
    }
    return done;
}
