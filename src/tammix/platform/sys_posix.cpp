// SPDX-License-Identifier: GPL-3.0-or-later
// The platform for POSIX hosts: standard output, buffered files over file
// descriptors, the size tables on the heap.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/sys.h"
#include "progress/progress_line.h"
#include "tammix/platform/interrupts.h"
#include "tammix/platform/progress.h"
#include "tammix/platform/sys_posix.h"
#include "tammix/platform/work_lock.h"

namespace {

constexpr size_t FILE_BUFFER_SIZE = 256 * 1024;
// Room a caller fills in place (sys_file_room) may reach this far past
// the buffer's end; it goes out with the next buffer.
constexpr size_t ROOM_SIZE = 65536;
// Space a file being written is given ahead of its writes, a step at a
// time (see reserve_ahead).
constexpr int64_t RESERVE_STEP = 8 * 1024 * 1024;

}  // namespace

struct SysFile {
    int fd;
    bool writing;
    bool output;       // the file sys_file_create made (the MIX file)
    bool failed;       // a write could not be stored; the file stays failed
    bool reserving;    // writing a regular file: space is set aside ahead
    int64_t stored;    // writing: bytes handed to the system so far
    int64_t reserved;  // writing: bytes of space set aside from the start
    size_t used;       // writing: bytes buffered; reading: bytes buffered
    size_t offset;     // reading: next buffered byte to hand out
    unsigned char* buffer;
    char* name;  // as given, for the lines that say why it failed
    SysFile* next_open;
};

static SysFile* open_files = nullptr;
// The output file while it is being written: not complete until closed.
static SysFile* output_file = nullptr;
// The run is ending after a failure it has said: the files still open are
// closed without a line for each.
static bool ending = false;
// Some write of the run failed: on its failure the run deletes what it made.
static bool write_failed = false;
// The output was begun before the extraction and is not yet complete: it
// holds the run's working data, and a failed run deletes it.
static bool placed_unfinished = false;

// "tammix: cannot create 'OUT.MIX': Permission denied", on standard error
// beside the run's own line ("File open error.", "Write error.").
static void report_file_failure(const char* what, const char* name, int error)
{
    if (ending) {
        return;
    }
    progress_line_clear();
    fprintf(stderr, "tammix: cannot %s '%s': %s\n", what, name, strerror(error));
}

// A run whose lines cannot be seen has failed: it ends at once, as any
// failure does, rather than convert for minutes unseen. An output file
// begun by then is incomplete and is deleted, so that nothing incomplete
// stands under its final name.
[[noreturn]] static void fail_stdout(int error)
{
    progress_line_clear();
    fprintf(stderr, "tammix: cannot write to standard output: %s\n", strerror(error));
    if (output_file != nullptr) {
        std::string name = output_file->name;
        sys_file_close(output_file);
        if (sys_file_delete(name.c_str())) {
            fprintf(stderr, "tammix: '%s' was not complete and is deleted\n", name.c_str());
        }
    }
    sys_exit(1);
}

void sys_write_stdout(const char* text, size_t length)
{
    progress_line_clear();
    bool written = fwrite(text, 1, length, stdout) == length;
    // Each line goes out at once, so that it stands in order with what the
    // host writes to standard error.
    if (length > 0 && text[length - 1] == '\n') {
        written = fflush(stdout) == 0 && written;
    }
    if (!written || ferror(stdout)) {
        fail_stdout(errno);
    }
}

static bool write_all(int fd, const unsigned char* data, size_t n)
{
    while (n > 0) {
        ssize_t done = write(fd, data, n);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            if (done == 0) {
                errno = EIO;  // nothing stored and no reason given
            }
            return false;
        }
        data += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

// Sets space aside for the next step of the file before its writes reach
// it. A file system that books each block as a write first fills it (ext4's
// delayed allocation) then only fills blocks already booked, which costs a
// quarter less system time per byte. The space lies past the end of the
// file and leaves its size alone; sys_file_close gives back what was not
// used. It is a hint: where the file system cannot do it or the disk has
// no room left, it stops and the writes say what holds.
static void reserve_ahead(SysFile* file, size_t n)
{
    const int64_t end = file->stored + static_cast<int64_t>(n);
    if (!file->reserving || end <= file->reserved) {
        return;
    }
    const int64_t length = end - file->reserved > RESERVE_STEP ? end - file->reserved : RESERVE_STEP;
    if (fallocate(file->fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(file->reserved), static_cast<off_t>(length)) != 0) {
        file->reserving = false;
        return;
    }
    file->reserved += length;
}

// Hands the first n buffered bytes to the system; the rest move to the
// front of the buffer.
static bool store_buffered(SysFile* file, size_t n)
{
    if (file->writing && n > 0 && !file->failed) {
        reserve_ahead(file, n);
        file->failed = !write_all(file->fd, file->buffer, n);
        write_failed = write_failed || file->failed;
        if (file->failed) {
            report_file_failure("write", file->name, errno);
        } else {
            file->stored += static_cast<int64_t>(n);
        }
    }
    if (file->failed || n >= file->used) {
        file->used = 0;
    } else {
        memmove(file->buffer, file->buffer + n, file->used - n);
        file->used -= n;
    }
    return !file->failed;
}

static bool flush_file(SysFile* file)
{
    return store_buffered(file, file->used);
}

// Where the buffer is full: at the next multiple of its size in the file,
// so that every write but a file's first and last is a whole buffer there.
static size_t buffer_limit(const SysFile* file)
{
    return FILE_BUFFER_SIZE - static_cast<size_t>(file->stored % static_cast<int64_t>(FILE_BUFFER_SIZE));
}

static bool store_if_full(SysFile* file)
{
    size_t limit = buffer_limit(file);
    return file->used < limit || store_buffered(file, limit);
}

static SysFile* adopt_fd(int fd, bool writing, const char* name)
{
    SysFile* file = static_cast<SysFile*>(calloc(1, sizeof(SysFile)));
    unsigned char* buffer = static_cast<unsigned char*>(malloc(FILE_BUFFER_SIZE + ROOM_SIZE));
    char* kept_name = strdup(name);
    if (file == nullptr || buffer == nullptr || kept_name == nullptr) {
        report_file_failure("keep open", name, ENOMEM);
        free(file);
        free(buffer);
        free(kept_name);
        close(fd);
        return nullptr;
    }
    file->name = kept_name;
    file->fd = fd;
    file->writing = writing;
    struct stat info;
    file->reserving = writing && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    file->buffer = buffer;
    file->next_open = open_files;
    open_files = file;
    return file;
}

static bool (*file_is_kept)(const char* name);

void sys_posix_keep_files(bool (*is_kept)(const char* name))
{
    file_is_kept = is_kept;
}

bool sys_file_is_disc(const char* name)
{
    return file_is_kept != nullptr && file_is_kept(name);
}

SysFile* sys_file_create(const char* name)
{
    if (file_is_kept != nullptr && file_is_kept(name)) {
        progress_line_clear();
        fprintf(stderr, "tammix: '%s' is a file of the disc being read; it is not overwritten\n", name);
        return nullptr;
    }
    // Opened and tracked in one step: a signal that ends the run deletes
    // the file from its first byte on, and one that comes while a named
    // pipe waits for its reader still ends the run (interrupts.h).
    int fd = interrupts_open_tracked(name, O_TRUNC | O_CLOEXEC, 0666, true);
    if (fd < 0) {
        report_file_failure("create", name, errno);
        return nullptr;
    }
    output_file = adopt_fd(fd, true, name);
    if (output_file != nullptr) {
        output_file->output = true;
    }
    return output_file;
}

SysFile* sys_output_begin(const char* name, uint32_t offset)
{
    // Only a name that is new, made here: a file that exists is replaced
    // as it always was, once the stream is read, and a pipe takes its
    // bytes in order.
    if ((file_is_kept != nullptr && file_is_kept(name)) || !work_lock_hold_for_run()) {
        return nullptr;
    }
    int fd = interrupts_open_tracked(name, O_EXCL | O_CLOEXEC, 0666, true);
    if (fd < 0) {
        return nullptr;
    }
    if (lseek(fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset)) {
        close(fd);
        if (unlink(name) == 0) {
            interrupts_forget_file(name);
        }
        return nullptr;
    }
    output_file = adopt_fd(fd, true, name);
    if (output_file == nullptr) {
        if (unlink(name) == 0) {
            interrupts_forget_file(name);
        }
        return nullptr;
    }
    output_file->output = true;
    output_file->stored = offset;
    placed_unfinished = true;
    return output_file;
}

// Why a working file was not taken: what stands under its name when that
// is not a plain file of that one name, else what the system answered.
static void report_refused_work_file(const char* name, const char* what, int error)
{
    struct stat info;
    if (lstat(name, &info) != 0 || (S_ISREG(info.st_mode) && info.st_nlink == 1)) {
        report_file_failure(what, name, error);
        return;
    }
    const char* kind = S_ISLNK(info.st_mode)    ? "a symbolic link"
                       : S_ISDIR(info.st_mode)  ? "a folder"
                       : S_ISFIFO(info.st_mode) ? "a pipe"
                       : S_ISREG(info.st_mode)  ? "a file with other names (hard links)"
                                                : "not a plain file";
    progress_line_clear();
    fprintf(stderr, "tammix: '%s' is %s; it is left as it is\n", name, kind);
}

// The working files have fixed names in the current directory, which
// others may be able to write to. Take only a plain file of this one name:
// never follow a link planted there, never wait on a pipe, and never touch
// a file that has another name too (a hard link). With empty set, the file
// is emptied.
static SysFile* open_plain_file(const char* name, int flags, bool writing, bool empty)
{
    const char* what = writing ? "create" : "open";
    int fd = open(name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        report_refused_work_file(name, what, errno);
        return nullptr;
    }
    // An empty file is not truncated: on ext4 a truncation to 0 bytes makes
    // the close write the whole new content out to the disk at once.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        (empty && info.st_size != 0 && ftruncate(fd, 0) != 0) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        int error = errno;
        close(fd);
        report_refused_work_file(name, what, error);
        return nullptr;
    }
    return adopt_fd(fd, writing, name);
}

SysFile* sys_work_file_create(const char* name)
{
    // The folder is this run's from before its first working file is made:
    // a second run here is refused before it empties anything.
    if (!work_lock_hold_for_run()) {
        return nullptr;
    }
    interrupts_hold();
    SysFile* file = open_plain_file(name, O_WRONLY | O_CREAT, true, true);
    if (file != nullptr) {
        interrupts_track_file(name, file->fd, false);
    }
    interrupts_let_go();
    return file;
}

SysFile* sys_work_file_open(const char* name)
{
    // Its one use is reopening the working files, which someone could have
    // swapped for a link or a pipe since they were written.
    return open_plain_file(name, O_RDONLY, false, false);
}

void sys_work_file_discard(const char* name)
{
    // What the run would have emptied and reused had it taken its working
    // files: the name alone is no proof, the file itself is.
    int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened;
    struct stat named;
    bool plain = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1 &&
                 lstat(name, &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    close(fd);
    if (plain) {
        unlink(name);
    }
}

bool sys_file_write(SysFile* file, const void* data, size_t n)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (file->failed) {
        return false;
    }
    progress_count_bytes(n);
    // The buffer goes out only when full, so that the system sees whole
    // buffers at multiples of the buffer size: the page cache takes such
    // aligned writes in large pieces, at a fraction of the cost of writes
    // that start anywhere.
    while (n > 0) {
        if (!store_if_full(file)) {
            return false;
        }
        size_t piece = buffer_limit(file) - file->used;
        if (piece > n) {
            piece = n;
        }
        memcpy(file->buffer + file->used, bytes, piece);
        file->used += piece;
        bytes += piece;
        n -= piece;
    }
    return store_if_full(file);
}

uint8_t* sys_file_room(SysFile* file, size_t n)
{
    // Stored at the next call, once the caller has filled it.
    if (file->failed || n > ROOM_SIZE || !store_if_full(file)) {
        return nullptr;
    }
    progress_count_bytes(n);
    uint8_t* room = file->buffer + file->used;
    file->used += n;
    return room;
}

// Refills an emptied read buffer; false at the end of the file or on a
// failure.
static bool fill_read_buffer(SysFile* file)
{
    file->offset = 0;
    file->used = 0;
    ssize_t got;
    do {
        got = read(file->fd, file->buffer, FILE_BUFFER_SIZE);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        return false;
    }
    file->used = static_cast<size_t>(got);
    return true;
}

size_t sys_file_read(SysFile* file, void* data, size_t n)
{
    unsigned char* out = static_cast<unsigned char*>(data);
    size_t done = 0;
    while (done < n) {
        if (file->offset == file->used && !fill_read_buffer(file)) {
            break;
        }
        size_t piece = file->used - file->offset;
        if (piece > n - done) {
            piece = n - done;
        }
        memcpy(out + done, file->buffer + file->offset, piece);
        file->offset += piece;
        done += piece;
    }
    return done;
}

// From one file's read buffer straight into the other's write buffer: one
// copy of each byte in the program where a read into the work buffer and a
// write from it make two.
SysCopyResult sys_file_copy(SysFile* from, SysFile* to, size_t n)
{
    while (n > 0) {
        if (from->offset == from->used && !fill_read_buffer(from)) {
            return SYS_COPY_READ_FAILED;
        }
        size_t piece = from->used - from->offset;
        if (piece > n) {
            piece = n;
        }
        if (!sys_file_write(to, from->buffer + from->offset, piece)) {
            return SYS_COPY_WRITE_FAILED;
        }
        from->offset += piece;
        n -= piece;
    }
    return SYS_COPY_DONE;
}

bool sys_file_seek(SysFile* file, uint32_t offset)
{
    if (file->writing && !flush_file(file)) {
        return false;
    }
    file->offset = 0;
    file->used = 0;
    if (lseek(file->fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset)) {
        return false;
    }
    if (file->writing) {
        file->stored = offset;
    }
    return true;
}

bool sys_file_close(SysFile* file)
{
    bool stored = flush_file(file);
    // The space set aside past the end of the file goes back. The file is
    // cut at the size it has, also after a failed write.
    struct stat info;
    bool reserved_past_end =
        file->writing && file->reserved > 0 && fstat(file->fd, &info) == 0 && file->reserved > info.st_size;
    if (reserved_past_end && ftruncate(file->fd, info.st_size) != 0) {
        // Refused: the space stays with the file until it is emptied or
        // deleted. The bytes stored, which the close answers for, do not
        // depend on it.
    }
    if (close(file->fd) != 0 && file->writing && stored) {
        report_file_failure("write", file->name, errno);
        stored = false;
        write_failed = true;
    }
    // A run ending after a failure closes its output unfinished.
    if (file->output && stored && !ending) {
        interrupts_output_complete();
        placed_unfinished = false;
    }
    if (file == output_file) {
        output_file = nullptr;
    }
    for (SysFile** link = &open_files; *link != nullptr; link = &(*link)->next_open) {
        if (*link == file) {
            *link = file->next_open;
            break;
        }
    }
    free(file->buffer);
    free(file->name);
    free(file);
    return stored;
}

bool sys_file_delete(const char* name)
{
    if (unlink(name) != 0) {
        return false;
    }
    interrupts_forget_file(name);
    return true;
}

// Where a name leads: links followed (also dangling ones, whose target a
// later create would make), then the folder made absolute.
static std::string resolved_path(const char* name)
{
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            break;
        }
        char target[4096];
        ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) {
            break;
        }
        target[n] = '\0';
        if (target[0] == '/') {
            path = target;
        } else {
            size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
    }
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    char* real = realpath(folder.c_str(), nullptr);
    if (real == nullptr) {
        return std::string();
    }
    std::string result = real;
    free(real);
    return result + "/" + base;
}

bool sys_same_file(const char* a, const char* b)
{
    struct stat info_a;
    struct stat info_b;
    if (stat(a, &info_a) == 0 && stat(b, &info_b) == 0) {
        return info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
    }
    std::string path_a = resolved_path(a);
    return !path_a.empty() && path_a == resolved_path(b);
}

static uint16_t* size_tables[2];

bool sys_table_alloc(SizeTableId table, uint32_t bytes)
{
    free(size_tables[table]);
    size_tables[table] = static_cast<uint16_t*>(calloc(1, bytes));
    return size_tables[table] != nullptr;
}

uint16_t sys_table_get(SizeTableId table, uint32_t index)
{
    return size_tables[table][index];
}

void sys_table_set(SizeTableId table, uint32_t index, uint16_t value)
{
    size_tables[table][index] = value;
}

// The one line that names the files a failed write made the run delete.
static std::string deleted_after_failure;

static void note_deleted(const char* name, bool output)
{
    deleted_after_failure += deleted_after_failure.empty() ? "" : ", ";
    deleted_after_failure += name;
    deleted_after_failure += output ? " (unfinished)" : "";
}

static void say_nothing(const char*, bool) {}

void sys_exit(int status)
{
    ending = true;
    while (open_files != nullptr) {
        sys_file_close(open_files);
    }
    // A run that could not store what it wrote leaves nothing of it, as an
    // interrupted one: no MIX file cut short under its final name, no
    // working files a later run would have to sort out.
    if (status != 0 && write_failed) {
        interrupts_delete_tracked(note_deleted);
        if (!deleted_after_failure.empty()) {
            progress_line_clear();
            fprintf(stderr, "tammix: deleted %s: not all of the run's output could be stored\n",
                    deleted_after_failure.c_str());
        }
    } else if (status != 0 && placed_unfinished) {
        // Nor does a failed run whose output held the chunks read, in
        // place of the working files: it is unfinished, under its final
        // name. Its line said why the run failed; the manual says what
        // is left.
        interrupts_delete_tracked(say_nothing);
    }
    fflush(stdout);
    exit(status);
}
