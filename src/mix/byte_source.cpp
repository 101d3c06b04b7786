// SPDX-License-Identifier: GPL-3.0-or-later
#include "mix/byte_source.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace mix {

// Hands out bytes from memory or from a file through one interface. The base class answers false
// to known_size and skip, so a source overrides them only where it can do better; MemorySource
// gives its size but keeps the default skip. FileSource::open has to succeed before the file's
// other methods are of use, as it sets the descriptor they read and the status by which they tell
// a regular file from a pipe.
bool ByteSource::known_size(std::uint64_t&) const
{
    return false;
}

bool ByteSource::skip(std::uint64_t)
{
    return false;
}

std::ptrdiff_t MemorySource::read(std::uint8_t* buffer, std::size_t capacity)
{
    // position_ never passes size_, so the subtraction cannot wrap; at the end it gives 0, which
    // callers take as the end.
    std::size_t count = size_ - position_;
    if (count > capacity) {
        count = capacity;
    }
    if (count > 0) {
        std::memcpy(buffer, data_ + position_, count);
    }
    position_ += count;
    return static_cast<std::ptrdiff_t>(count);
}

bool MemorySource::known_size(std::uint64_t& size) const
{
    size = size_;
    return true;
}

FileSource::~FileSource()
{
    // Nothing was written through this descriptor, so closing cannot lose data.
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool FileSource::open(const char* path)
{
    // Without O_NONBLOCK a FIFO that no one writes would hold the open forever.
    do {
        fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        return false;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    // Blocking mode is restored, or a read from a pipe that is empty for the moment would fail
    // with EAGAIN instead of waiting.
    if (::fstat(fd_, &status_) != 0 || flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int why = errno;
        ::close(fd_);
        // Keeps the destructor from closing the same number again, when it might belong to another
        // file.
        fd_ = -1;
        errno = why;
        return false;
    }
    return true;
}

std::ptrdiff_t FileSource::read(std::uint8_t* buffer, std::size_t capacity)
{
    for (;;) {
        ssize_t count = ::read(fd_, buffer, capacity);
        if (count >= 0) {
            return count;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

bool FileSource::known_size(std::uint64_t& size) const
{
    if (!S_ISREG(status_.st_mode)) {
        return false;
    }
    size = static_cast<std::uint64_t>(status_.st_size);
    return true;
}

const char* source_kind_refusal(const struct stat& status, bool pipes_allowed)
{
    const mode_t mode = status.st_mode;
    if (S_ISREG(mode) || (S_ISFIFO(mode) && pipes_allowed)) {
        return nullptr;
    }
    if (S_ISDIR(mode)) {
        return "Is a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO (a pipe), not a file";
    }
    if (S_ISCHR(mode)) {
        return "a character device, not a file";
    }
    if (S_ISBLK(mode)) {
        return "a block device, not a file";
    }
    if (S_ISSOCK(mode)) {
        return "a socket, not a file";
    }
    return "not a file";
}

bool FileSource::skip(std::uint64_t count)
{
    // A count above INT64_MAX would turn negative as an off_t. lseek also accepts a position past
    // the end, so true does not prove that count bytes were there.
    if (!S_ISREG(status_.st_mode) || count > static_cast<std::uint64_t>(INT64_MAX)) {
        return false;
    }
    return ::lseek(fd_, static_cast<off_t>(count), SEEK_CUR) >= 0;
}

}  // namespace mix
