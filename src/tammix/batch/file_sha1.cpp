// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/file_sha1.h"

#include <errno.h>
#include <fcntl.h>
#include <nettle/sha1.h>
#include <string.h>
#include <unistd.h>

#include <vector>

// Hashes a file in pieces of up to 1 MiB, so memory use does not grow with the file, and writes
// *hex only after read has reported the end.
bool file_sha1(const std::string& path, std::string* hex, std::string* why)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = strerror(errno);
        return false;
    }
    sha1_ctx context;
    sha1_init(&context);
    std::vector<uint8_t> buffer(1 << 20);
    for (;;) {
        ssize_t got = read(fd, buffer.data(), buffer.size());
        // A signal broke off the read before any bytes came, so it is simply tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *why = strerror(errno);
            // Closed only after errno was turned into text, as close may change it.
            close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        sha1_update(&context, static_cast<size_t>(got), buffer.data());
    }
    close(fd);
    uint8_t digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, sizeof digest, digest);
    static const char DIGITS[] = "0123456789abcdef";
    hex->clear();
    // High half first: 0xA7 becomes "a7".
    for (uint8_t byte : digest) {
        *hex += DIGITS[byte >> 4];
        *hex += DIGITS[byte & 15];
    }
    return true;
}
