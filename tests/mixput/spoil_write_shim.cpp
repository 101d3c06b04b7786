// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into mixput, spoils what it writes into its draft data file:
// the SPOIL_LENGTH bytes from file offset SPOIL_AT are written inverted,
// as a write that does not land as it was meant to.
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);

bool is_draft_data(int fd)
{
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) {
        return false;
    }
    const std::string name(path, static_cast<size_t>(n));
    const size_t dot = name.rfind('.');
    return name.find("/.mixput-") != std::string::npos && dot != std::string::npos &&
           (name.compare(dot, 4, ".bin") == 0 || name.compare(dot, 4, ".iso") == 0);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t n)
{
    static WriteCall real = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
    const char* at_text = getenv("SPOIL_AT");
    const char* length_text = getenv("SPOIL_LENGTH");
    if (at_text == nullptr || length_text == nullptr || !is_draft_data(fd)) {
        return real(fd, bytes, n);
    }
    const long long at = atoll(at_text), end = at + atoll(length_text);
    const off_t here = lseek(fd, 0, SEEK_CUR);
    if (here < 0 || here >= end || here + static_cast<off_t>(n) <= at) {
        return real(fd, bytes, n);
    }
    std::vector<unsigned char> spoilt(static_cast<const unsigned char*>(bytes),
                                      static_cast<const unsigned char*>(bytes) + n);
    for (long long i = at > here ? at : here; i < end && i < here + static_cast<off_t>(n); i++) {
        spoilt[static_cast<size_t>(i - here)] ^= 0xFF;
    }
    return real(fd, spoilt.data(), n);
}
