// SPDX-License-Identifier: GPL-3.0-or-later
// The host's working files: only a plain file of that one name is created
// or reopened; whatever else stands under the name is left as it is. And
// the space a written file is given ahead of its writes goes back when it
// is closed. A line that standard output refuses ends the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/sys.h"
#include "process.h"

namespace {

TEST(HostWorkingFiles, OnlyAPlainFileOfThatOneNameIsTaken)
{
    TempFolder folder;
    std::string target = folder / "precious";
    write_file(target, {'k', 'e', 'e', 'p'});
    std::string plain = folder / "plain";
    write_file(plain, {'d', 'a', 't', 'a'});
    ASSERT_EQ(symlink(target.c_str(), (folder / "symbolic").c_str()), 0);
    ASSERT_EQ(link(target.c_str(), (folder / "hard").c_str()), 0);
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((folder / "folder").c_str(), 0700), 0);

    struct {
        const char* name;
        bool taken;
    } cases[] = {
        {"plain", true}, {"symbolic", false}, {"hard", false}, {"pipe", false}, {"folder", false},
    };
    for (const auto& c : cases) {
        std::string name = folder / c.name;
        SysFile* read = sys_work_file_open(name.c_str());
        EXPECT_EQ(read != nullptr, c.taken) << "reopen " << c.name;
        if (read != nullptr) {
            char bytes[4];
            EXPECT_EQ(sys_file_read(read, bytes, 4), 4u);
            sys_file_close(read);
        }
        SysFile* created = sys_work_file_create(name.c_str());
        EXPECT_EQ(created != nullptr, c.taken) << "create " << c.name;
        if (created != nullptr) {
            sys_file_close(created);
        }
    }
    EXPECT_EQ(read_file(target), std::vector<unsigned char>({'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(read_file(plain).empty());  // created anew: emptied
}

// Bytes the file occupies on its file system.
long long allocated_bytes(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_blocks) * 512 : -1;
}

// What a file of `size` bytes may occupy: its blocks, and one more for the
// file system's own bookkeeping of a long file.
long long room_for(long long size)
{
    return (size + 4095) / 4096 * 4096 + 4096;
}

std::vector<unsigned char> pattern(size_t n)
{
    std::vector<unsigned char> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 4096);
    }
    return bytes;
}

TEST(HostWrittenFiles, KeepTheirBytesAndNoMoreSpace)
{
    // Working files are set aside for in the same way, but creating one
    // takes the lock on the current folder, which other tests share.
    TempFolder folder;
    // Sizes around the write buffer (256 KB) and the step of space set
    // aside ahead (8 MB).
    for (size_t size : {size_t{0}, size_t{1}, size_t{262144}, size_t{300001}, size_t{8388608}, size_t{9000007}}) {
        std::string name = folder / (std::to_string(size) + ".out");
        SysFile* file = sys_file_create(name.c_str());
        ASSERT_NE(file, nullptr);
        std::vector<unsigned char> bytes = pattern(size);
        for (size_t done = 0; done < size; done += 20000) {
            ASSERT_TRUE(sys_file_write(file, bytes.data() + done, std::min<size_t>(20000, size - done)));
        }
        ASSERT_TRUE(sys_file_close(file));
        EXPECT_EQ(read_file(name), bytes) << name;
        EXPECT_LE(allocated_bytes(name), room_for(static_cast<long long>(size))) << name;
    }
}

TEST(HostWrittenFiles, AFailedWriteLeavesTheFileAsStoredWithNoSpaceBeyond)
{
    // The file size limit makes the writes past 1 MB fail (EFBIG).
    TempFolder folder;
    std::string name = folder / "cut.out";
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    limit.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    SysFile* file = sys_file_create(name.c_str());
    std::vector<unsigned char> bytes = pattern(3 << 20);
    bool written = file != nullptr;
    for (size_t done = 0; written && done < bytes.size(); done += 65536) {
        written = sys_file_write(file, bytes.data() + done, 65536);
    }
    bool closed = file != nullptr && sys_file_close(file);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, SIG_DFL);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(written && closed);
    std::vector<unsigned char> stored = read_file(name);
    ASSERT_EQ(stored.size(), size_t{1} << 20);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), bytes.begin()));
    EXPECT_LE(allocated_bytes(name), room_for(1 << 20));
}

// A line that cannot be written to standard output ends the run at once
// with status 1: an output file still being written is incomplete and is
// deleted; one already closed is complete and stays.
TEST(HostStandardOutput, AFailedLineEndsTheRunAndDeletesTheOutputBegun)
{
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "being written");
        TempFolder folder;
        std::string name = folder / "OUT.MIX";
        std::string err = folder / "err";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!freopen("/dev/full", "w", stdout) || !freopen(err.c_str(), "w", stderr)) {
                _exit(99);
            }
            SysFile* file = sys_file_create(name.c_str());
            sys_file_write(file, "MIX", 3);
            if (closed) {
                sys_file_close(file);
            }
            sys_write_stdout("MIX file making...\n", 19);
            _exit(98);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::string reason = "tammix: cannot write to standard output: " + std::string(strerror(ENOSPC)) + "\n";
        if (closed) {
            EXPECT_EQ(read_text(err), reason);
            EXPECT_EQ(read_text(name), "MIX");
        } else {
            EXPECT_EQ(read_text(err), reason + "tammix: '" + name + "' was not complete and is deleted\n");
            EXPECT_NE(access(name.c_str(), F_OK), 0);
        }
    }
}

TEST(HostFileCopy, MovesTheBytesAcrossBufferEndsAndSaysWhichSideFailed)
{
    TempFolder folder;
    std::string source = folder / "source.tmp";
    std::string target = folder / "target.out";
    std::vector<unsigned char> bytes = pattern(600000);  // more than two read buffers of 256 KB
    write_file(source, bytes);
    SysFile* from = sys_work_file_open(source.c_str());
    SysFile* to = sys_file_create(target.c_str());
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    // Copies and reads in turn, as the MIX file takes a video chunk, then
    // sound; the last copy asks for more than is left.
    std::vector<unsigned char> expected;
    size_t offset = 0;
    unsigned char read_bytes[1000];
    while (offset + 32767 <= bytes.size()) {
        ASSERT_EQ(sys_file_copy(from, to, 32767), SYS_COPY_DONE) << offset;
        expected.insert(expected.end(), bytes.begin() + offset, bytes.begin() + offset + 32767);
        offset += 32767;
        size_t got = sys_file_read(from, read_bytes, sizeof read_bytes);
        ASSERT_EQ(got, std::min(sizeof read_bytes, bytes.size() - offset));
        EXPECT_TRUE(std::equal(read_bytes, read_bytes + got, bytes.begin() + offset));
        offset += got;
    }
    EXPECT_EQ(sys_file_copy(from, to, 32767), SYS_COPY_READ_FAILED);
    expected.insert(expected.end(), bytes.begin() + offset, bytes.end());  // what was left went over
    sys_file_close(from);
    ASSERT_TRUE(sys_file_close(to));
    EXPECT_EQ(read_file(target), expected);

    // A target that cannot take the bytes: the size limit stops it at 64 KB.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    limit.rlim_cur = 65536;
    from = sys_work_file_open(source.c_str());
    to = sys_file_create(target.c_str());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    SysCopyResult result = SYS_COPY_DONE;
    for (int i = 0; i < 18 && result == SYS_COPY_DONE; ++i) {
        result = sys_file_copy(from, to, 32767);
    }
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(result, SYS_COPY_WRITE_FAILED);
    sys_file_close(from);
    sys_file_close(to);
}

}  // namespace
