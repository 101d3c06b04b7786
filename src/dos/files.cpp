// SPDX-License-Identifier: GPL-3.0-or-later
// Buffered binary files over DOS handles, and the process exit, which
// closes them. The run has at most three files open at once (the two
// temporary files and the MIX file); each open file has a slot here with
// its own buffer inside the program's segment, and an open beyond the
// slots fails as DOS would when it runs out of handles.
#include "base/sys.h"
#include "base/work_buffer.h"
#include "dos/dos_calls.h"

#include "dos/memory_ops.h"

namespace {

constexpr int FILE_SLOTS = 3;
constexpr uint16_t FILE_BUFFER_SIZE = 2048;
// The most that one DOS read or write moves here.
constexpr uint16_t LARGEST_TRANSFER = 0x8000;

}  // namespace

struct SysFile {
    bool in_use;
    bool writing;
    bool failed;  // a write could not be stored; the file stays failed
    uint16_t handle;
    uint16_t used;    // writing: bytes waiting; reading: bytes held
    uint16_t offset;  // reading: the next held byte to hand out
    uint8_t buffer[FILE_BUFFER_SIZE];
};

namespace {

SysFile slots[FILE_SLOTS];

size_t smaller(size_t a, size_t b)
{
    return a < b ? a : b;
}

// Writes all n bytes straight to the handle. A short write is a failure:
// DOS stores fewer bytes than asked only when the disk is full.
bool write_all(uint16_t handle, const uint8_t* data, size_t n)
{
    while (n > 0) {
        uint16_t piece = static_cast<uint16_t>(smaller(n, LARGEST_TRANSFER));
        uint16_t done;
        if (!dos_write(handle, data, piece, &done) || done != piece) {
            return false;
        }
        data += piece;
        n -= piece;
    }
    return true;
}

bool flush(SysFile* file)
{
    if (file->writing && file->used > 0 && !file->failed) {
        file->failed = !write_all(file->handle, file->buffer, file->used);
    }
    file->used = 0;
    return !file->failed;
}

SysFile* take_slot(uint16_t handle, bool writing)
{
    for (SysFile& file : slots) {
        if (!file.in_use) {
            file.in_use = true;
            file.writing = writing;
            file.failed = false;
            file.handle = handle;
            file.used = 0;
            file.offset = 0;
            return &file;
        }
    }
    dos_close(handle);
    return nullptr;
}

}  // namespace

SysFile* sys_file_create(const char* name)
{
    uint16_t handle;
    if (!dos_create(name, &handle)) {
        return nullptr;
    }
    return take_slot(handle, true);
}

// DOS has no symbolic links: a working file is an ordinary one.
SysFile* sys_work_file_create(const char* name)
{
    return sys_file_create(name);
}

SysFile* sys_work_file_open(const char* name)
{
    uint16_t handle;
    if (!dos_open_read(name, &handle)) {
        return nullptr;
    }
    return take_slot(handle, false);
}

// DOS keeps the working files: the MIX file is written from front to
// back once the stream is read, as the original tool writes it.
SysFile* sys_output_begin(const char*, uint32_t)
{
    return nullptr;
}

uint8_t* sys_file_room(SysFile*, size_t)
{
    return nullptr;
}

void sys_work_file_discard(const char*) {}

bool sys_file_write(SysFile* file, const void* data, size_t n)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (file->failed) {
        return false;
    }
    if (file->used + n > FILE_BUFFER_SIZE) {
        if (!flush(file)) {
            return false;
        }
        if (n >= FILE_BUFFER_SIZE) {
            file->failed = !write_all(file->handle, bytes, n);
            return !file->failed;
        }
    }
    memcpy(file->buffer + file->used, bytes, n);
    file->used = static_cast<uint16_t>(file->used + n);
    return true;
}

size_t sys_file_read(SysFile* file, void* data, size_t n)
{
    uint8_t* out = static_cast<uint8_t*>(data);
    size_t done = 0;
    while (done < n) {
        uint16_t got;
        if (file->offset == file->used) {
            file->offset = 0;
            file->used = 0;
            // What the buffer could not hold goes straight to the caller.
            if (n - done >= FILE_BUFFER_SIZE) {
                uint16_t piece = static_cast<uint16_t>(smaller(n - done, LARGEST_TRANSFER));
                if (!dos_read(file->handle, out + done, piece, &got) || got == 0) {
                    break;
                }
                done += got;
                continue;
            }
            if (!dos_read(file->handle, file->buffer, FILE_BUFFER_SIZE, &got) || got == 0) {
                break;
            }
            file->used = got;
        }
        size_t piece = smaller(file->used - file->offset, n - done);
        memcpy(out + done, file->buffer + file->offset, piece);
        file->offset = static_cast<uint16_t>(file->offset + piece);
        done += piece;
    }
    return done;
}

SysCopyResult sys_file_copy(SysFile* from, SysFile* to, size_t n)
{
    if (sys_file_read(from, work_buffer, n) != n) {
        return SYS_COPY_READ_FAILED;
    }
    return sys_file_write(to, work_buffer, n) ? SYS_COPY_DONE : SYS_COPY_WRITE_FAILED;
}

bool sys_file_seek(SysFile* file, uint32_t offset)
{
    if (!flush(file)) {
        return false;
    }
    file->offset = 0;
    file->used = 0;
    uint32_t position;
    return dos_seek(file->handle, offset, &position) && position == offset;
}

bool sys_file_close(SysFile* file)
{
    bool stored = flush(file);
    if (!dos_close(file->handle) && file->writing) {
        stored = false;
    }
    file->in_use = false;
    return stored;
}

bool sys_file_delete(const char* name)
{
    return dos_delete(name);
}

void sys_exit(int status)
{
    // What the run wrote before a failure stays in its files.
    for (SysFile& file : slots) {
        if (file.in_use) {
            sys_file_close(&file);
        }
    }
    dos_exit(static_cast<uint8_t>(status));
}
