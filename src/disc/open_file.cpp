// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/open_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

const char* file_type_name(mode_t mode)
{
    static const struct {
        mode_t type;
        const char* name;
    } types[] = {{S_IFREG, "a regular file"}, {S_IFDIR, "a directory"},        {S_IFIFO, "a FIFO"},
                 {S_IFSOCK, "a socket"},      {S_IFCHR, "a character device"}, {S_IFBLK, "a block device"},
                 {S_IFLNK, "a symbolic link"}};
    for (const auto& t : types) {
        if ((mode & S_IFMT) == t.type) {
            return t.name;
        }
    }
    return "a file of an unknown kind";
}

bool open_regular_file(const std::string& path, int* fd, int64_t* size, std::string* why)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
    *fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (*fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is.
        *why = error == ENXIO && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)
                   ? std::string("it is ") + file_type_name(st.st_mode) + ", not a regular file"
                   : strerror(error);
        return false;
    }
    if (fstat(*fd, &st) != 0) {
        *why = strerror(errno);
        close(*fd);
        *fd = -1;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        // A directory opens for reading; only its reads would fail.
        *why = S_ISDIR(st.st_mode) ? strerror(EISDIR)
                                   : std::string("it is ") + file_type_name(st.st_mode) + ", not a regular file";
        close(*fd);
        *fd = -1;
        return false;
    }
    const int flags = fcntl(*fd, F_GETFL);
    if (flags < 0 || fcntl(*fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        *why = strerror(errno);
        close(*fd);
        *fd = -1;
        return false;
    }
    *size = st.st_size;
    return true;
}

bool read_sheet_file(const char* path, const char* what, std::string* text, std::string* why)
{
    // A sheet is a few kilobytes; anything far larger is not one.
    enum { MAX_SHEET_SIZE = 1 << 20 };
    int fd;
    int64_t size;
    if (!open_regular_file(path, &fd, &size, why)) {
        return false;
    }
    if (size > MAX_SHEET_SIZE) {
        *why = std::string("too large for a ") + what;
        close(fd);
        return false;
    }
    text->resize(static_cast<size_t>(size));
    size_t done = 0;
    while (done < text->size()) {
        ssize_t n = ::read(fd, &(*text)[done], text->size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            *why = n < 0 ? strerror(errno) : "it shrank while being read";
            close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    close(fd);
    return true;
}

bool read_file_at(int fd, int64_t offset, void* out, size_t n, size_t* got, std::string* why)
{
    ssize_t r;
    do {
        r = pread(fd, out, n, static_cast<off_t>(offset));
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        *why = strerror(errno);
        return false;
    }
    *got = static_cast<size_t>(r);
    return true;
}
