// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line on a real terminal (a pseudo-terminal standing in for
// standard error) and off one (a pipe).
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "progress/progress_line.h"

namespace {

double seconds_now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// What a terminal shows of the bytes written to it: carriage return,
// newline and printable characters; a character past the last column is
// recorded as a wrap.
struct Screen {
    std::vector<std::string> rows{std::string()};
    size_t column = 0;
    bool wrapped = false;

    void feed(const std::string& bytes, size_t width)
    {
        for (char c : bytes) {
            if (c == '\r') {
                column = 0;
            } else if (c == '\n') {
                rows.emplace_back();
                column = 0;
            } else {
                if (column >= width) {
                    wrapped = true;
                }
                std::string& row = rows.back();
                if (row.size() <= column) {
                    row.resize(column + 1, ' ');
                }
                row[column++] = c;
            }
        }
    }
    // The last row without its trailing blanks.
    std::string last_row() const
    {
        std::string row = rows.back();
        row.erase(row.find_last_not_of(' ') + 1);
        return row;
    }
};

// Standard error of this process, put on something else for one test.
class StderrOn {
public:
    explicit StderrOn(int fd) : saved_(dup(2)) { dup2(fd, 2); }
    ~StderrOn()
    {
        dup2(saved_, 2);
        close(saved_);
    }
    StderrOn(const StderrOn&) = delete;
    StderrOn& operator=(const StderrOn&) = delete;

private:
    int saved_;
};

class ProgressLineOnTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        fcntl(master_, F_SETFL, O_NONBLOCK);
        set_width(80);
        // Whatever an earlier test drew counts against the redraw limit.
        usleep(150 * 1000);
    }
    void TearDown() override
    {
        progress_line_clear();
        close(slave_);
        close(master_);
    }
    void set_width(unsigned short columns)
    {
        winsize size = {};
        size.ws_row = 24;
        size.ws_col = columns;
        ioctl(master_, TIOCSWINSZ, &size);
    }
    // Everything written to the terminal since the last call.
    std::string drain()
    {
        std::string bytes;
        char piece[4096];
        for (;;) {
            ssize_t n = read(master_, piece, sizeof piece);
            if (n > 0) {
                bytes.append(piece, static_cast<size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                return bytes;
            }
        }
    }

    int master_ = -1;
    int slave_ = -1;
};

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST_F(ProgressLineOnTerminal, RedrawsAtMostTenTimesASecondAndAlwaysAtTheEnd)
{
    std::string bytes;
    {
        StderrOn on(slave_);
        // 0.4 s of reports as fast as they come: without a limit thousands
        // of redraws. The figures only grow, so no redraw needs padding.
        double start = seconds_now();
        uint64_t done = 0;
        while (seconds_now() - start < 0.4) {
            ++done;
            progress_line_update("extracting", done, 100000000, "frames", done * 1000);
            bytes += drain();  // a terminal that is not read would block the writer
        }
        progress_line_update("extracting", 100000000, 100000000, "frames", done * 1000);
    }
    size_t redraws = count(bytes, "\rextracting ");
    EXPECT_GE(redraws, 2u) << bytes;
    EXPECT_LE(redraws, 5u) << bytes;
    // The final report is drawn although it comes at once.
    Screen screen;
    screen.feed(bytes + drain(), 80);
    EXPECT_EQ(screen.last_row().rfind("extracting 100000000/100000000 frames (100%)", 0), 0u) << screen.last_row();
}

TEST_F(ProgressLineOnTerminal, FitsTheWidthAndLeavesNothingWhenCleared)
{
    set_width(30);
    Screen screen;
    {
        StderrOn on(slave_);
        progress_line_update("writing", 5000, 5000, "frames", 45200000);
        screen.feed(drain(), 30);
        EXPECT_EQ(screen.last_row(), "writing 5000/5000 frames (100");
        // A shorter line after a longer one: no rest of the longer shows.
        progress_line_update("x", 7, 7, "s", 0);
        screen.feed(drain(), 30);
        EXPECT_EQ(screen.last_row(), "x 7/7 s (100%), 0.0 MB");
        progress_line_clear();
        screen.feed(drain(), 30);
    }
    EXPECT_FALSE(screen.wrapped);
    EXPECT_EQ(screen.last_row(), "");
    EXPECT_EQ(screen.column, 0u);  // the next line starts where the line was
}

TEST(ProgressLineOffTerminal, WritesNothing)
{
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    {
        StderrOn on(pipe_ends[1]);
        progress_line_update("extracting", 10, 10, "frames", 1000);
        progress_line_clear();
    }
    close(pipe_ends[1]);
    char byte;
    EXPECT_EQ(read(pipe_ends[0], &byte, 1), 0);
    close(pipe_ends[0]);
}

}  // namespace
