// SPDX-License-Identifier: GPL-3.0-or-later
// Where the reader gets a MIX file's bytes from: memory or an open file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

namespace mix {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to capacity bytes into buffer. Returns how many (fewer only at
    // the end), 0 at the end, or -1 when the read failed, with errno set.
    virtual std::ptrdiff_t read(std::uint8_t* buffer, std::size_t capacity) = 0;
    // The source's whole length, when it is known without reading it all (a
    // file on disk, bytes in memory); false for a pipe.
    virtual bool known_size(std::uint64_t& size) const;
    // Moves on by count bytes without handing them out, where the source
    // can do so without reading them (a file on disk). False where it
    // cannot; nothing has then moved, and they are read.
    virtual bool skip(std::uint64_t count);
};

// Bytes already in memory (tests, the fuzz target). The caller keeps them alive.
class MemorySource : public ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::ptrdiff_t read(std::uint8_t* buffer, std::size_t capacity) override;
    bool known_size(std::uint64_t& size) const override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A file opened for reading; closed when the object goes.
class FileSource : public ByteSource {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Opens path for reading without waiting for a writer when it is a FIFO,
    // and learns what it is. Returns false with errno set when it cannot.
    bool open(const char* path);
    std::ptrdiff_t read(std::uint8_t* buffer, std::size_t capacity) override;
    bool known_size(std::uint64_t& size) const override;
    bool skip(std::uint64_t count) override;

    // What open found: the kind of file, its device and inode.
    const struct stat& status() const { return status_; }
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
    struct stat status_ = {};
};

// Why a source of this kind is not read, as the end of a "cannot read" line:
// "Is a directory", "a character device, not a file"; nullptr for a regular
// file, and for a pipe when pipes_allowed.
const char* source_kind_refusal(const struct stat& status, bool pipes_allowed);

}  // namespace mix
