// SPDX-License-Identifier: GPL-3.0-or-later
// Image files that are no regular files: a FIFO (or a link to one), a
// socket or a device named by a sheet, lying beside one, or given as the
// image itself. Opening a FIFO would wait for a writer forever; each run is
// refused at once, saying what the file is. Every run has a time limit, so
// that a wait fails the test rather than hangs it.
#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "programs.h"

namespace {

ProcessResult run_bounded(const TempFolder& folder, const std::string& source)
{
    return run_process({"timeout", "10", TAMMIX_BIN, "--cdrom=" + source, "OUT.MIX", "0", "1"}, folder.path());
}

// A Unix socket bound at path; the descriptor stays open for the test.
int bind_socket(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << strerror(errno);
    return fd;
}

TEST(NotPlainFiles, AreRefusedSayingWhatTheyAre)
{
    TempFolder folder;
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("pipe", (folder / "link").c_str()), 0);
    const int sock = bind_socket(folder / "sock");
    // A CloneCD set whose image is the FIFO.
    write_text(folder / "set.ccd", "[CloneCD]\nVersion=3\n[Disc]\nTocEntries=1\nSessions=1\n[Entry 0]\nSession=1\n"
                                   "Point=0xa2\nADR=1\nControl=4\nPMin=0\nPSec=3\nPFrame=0\n[TRACK 1]\nMODE=1\n"
                                   "INDEX 1=0\n");
    ASSERT_EQ(symlink("pipe", (folder / "set.img").c_str()), 0);
    ASSERT_EQ(symlink("pipe", (folder / "disc.chd").c_str()), 0);
    const std::string cue = "FILE \"@\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
    const struct {
        std::string source;
        std::string sheet;  // written as `source`, "@" standing for `named`; none when empty
        const char* named;
        std::string reason;  // after "tammix: cannot open '"
    } cases[] = {
        {"pipe.cue", cue, "pipe", "pipe', named in 'pipe.cue': it is a FIFO, not a regular file"},
        {"link.cue", cue, "link", "link', named in 'link.cue': it is a FIFO, not a regular file"},
        {"sock.cue", cue, "sock", "sock', named in 'sock.cue': it is a socket, not a regular file"},
        {"zero.cue", cue, "/dev/zero", "/dev/zero', named in 'zero.cue': it is a character device, not a regular file"},
        {"data.toc", "CD_ROM\nTRACK MODE1\nDATAFILE \"@\"\n", "pipe",
         "pipe', named on line 3 of 'data.toc': it is a FIFO, not a regular file"},
        {"audio.toc", "CD_DA\nTRACK AUDIO\nFILE \"@\" 0\n", "link",
         "link', named on line 3 of 'audio.toc': it is a FIFO, not a regular file"},
        {"set.ccd", "", "", "set.img', the image of 'set.ccd': it is a FIFO, not a regular file"},
        {"pipe", "", "", "pipe': it is a FIFO, neither a disc image nor a device"},
        {"disc.chd", "", "", "disc.chd': it is a FIFO, neither a disc image nor a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        if (!c.sheet.empty()) {
            std::string text = c.sheet;
            write_text(folder / c.source, text.replace(text.find('@'), 1, c.named));
        }
        ProcessResult run = run_bounded(folder, c.source);
        EXPECT_EQ(run.status, 1) << "(124: it waited for a writer)\n" << run.err;
        EXPECT_EQ(run.err.find("tammix: cannot open '"), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
    close(sock);
}

}  // namespace
