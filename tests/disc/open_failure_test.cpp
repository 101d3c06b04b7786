// SPDX-License-Identifier: GPL-3.0-or-later
// Sources that cannot be opened: cd_find_drive answers -1 after one line on
// standard error that names the path and the reason.
#include <stdio.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/cd_service.h"
#include "cdrom_calls.h"
#include "disc_builder.h"
#include "tammix/cdrom_service.h"

namespace {

// What the last cd_disk_info call filled in.
DiscInfo disc_info;

void expect_refused(const std::string& path, const std::string& line)
{
    SCOPED_TRACE(path);
    CallResult opened = open_source(path.c_str());
    EXPECT_EQ(opened.status, -1);
    EXPECT_EQ(opened.errors, line + "\n");
}

TEST(OpenFailure, PathsThatAreNoDiscImage)
{
    TempFolder dir;
    write_text(dir / "empty.cue", "");
    write_text(dir / "empty.iso", "");
    write_text(dir / "notes.txt", "a few words\n");
    write_text(dir / "odd.iso", std::string(3000, '\0'));
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir / "missing.cue", "No such file or directory"},
        {dir / "missing/disc.iso", "No such file or directory"},
        {dir.path(), "Is a directory"},
        {dir / "empty.cue", "the file is empty"},
        {dir / "empty.iso", "the file is empty"},
        {dir / "notes.txt", "not a disc image (expected a .cue, .chd, .ccd, .toc, .nrg or .iso file)"},
        {dir / "odd.iso", "its size is not a multiple of 2048 bytes (a raw image needs its cue sheet)"},
    };
    for (const auto& c : cases) {
        expect_refused(c.path, "tammix: cannot open '" + c.path + "': " + c.reason);
    }
}

TEST(OpenFailure, SheetsThatCannotBeRead)
{
    TempFolder dir;
    write_text(dir / "data.bin", std::string(2352 * 4, '\0'));
    const std::string file = "FILE \"data.bin\" BINARY\n";
    const struct {
        const char* name;
        std::string sheet;
        std::string reason;
    } cases[] = {
        {"garbage.cue", "this is no cue sheet\n", "line 1: 'this' is no cue sheet keyword"},
        {"notrack.cue", file, "the sheet holds no track"},
        {"noindex.cue", file + "  TRACK 01 AUDIO\n  TRACK 02 MODE1/2352\n    INDEX 01 00:00:02\n",
         "track 1 has no INDEX 01"},
        {"badtime.cue", file + "  TRACK 01 AUDIO\n    INDEX 01 00:00:75\n",
         "line 3: INDEX needs a number and mm:ss:ff"},
        {"unclosed.cue", "FILE \"data.bin BINARY\n", "line 1: a quoted name is not closed"},
        {"mp3.cue", "FILE \"a.mp3\" MP3\n",
         "line 1: 'a.mp3' is an MP3 file: tammix reads BINARY, MOTOROLA and WAVE files only"},
        {"twofiles.cue",
         file + "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:00:02\n" + file +
             "    INDEX 01 00:00:00\n",
         "line 7: INDEX of track 2 follows a FILE line: a track whose indexes lie in two files is not read"},
        {"backwards.cue",
         file + "  TRACK 01 AUDIO\n    INDEX 01 00:00:02\n  TRACK 02 MODE1/2352\n    INDEX 01 00:00:01\n",
         "track 2 starts at or before the INDEX 01 of track 1"},
        {"short.cue", file + "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 MODE1/2352\n    INDEX 01 00:00:04\n",
         "'" + (dir / "data.bin") + "' ends before track 2 begins"},
    };
    for (const auto& c : cases) {
        write_text(dir / c.name, c.sheet);
        expect_refused(dir / c.name, "tammix: cannot open '" + (dir / c.name) + "': " + c.reason);
    }
}

TEST(OpenFailure, SheetNamingAMissingOrUnreadableBin)
{
    TempFolder dir;
    Disc disc = write_disc(dir, "disc", {{"AUDIO", 0, 3}, {"MODE1/2352", 2, 3}, {"AUDIO", 2, 3}}, BIN_PER_TRACK);
    const std::string track2 = dir / "disc (Track 2).bin";
    ASSERT_EQ(remove(track2.c_str()), 0);
    expect_refused(disc.cue,
                   "tammix: cannot open '" + track2 + "', named in '" + disc.cue + "': No such file or directory");

    ASSERT_EQ(mkdir(track2.c_str(), 0700), 0);
    expect_refused(disc.cue, "tammix: cannot open '" + track2 + "', named in '" + disc.cue + "': Is a directory");
}

TEST(OpenFailure, DeviceThatIsNoDriveOpensButIsNotReady)
{
    // libcdio takes any character device for a drive; its failing ioctls
    // then tell why the disc cannot be used, on standard error only.
    testing::internal::CaptureStdout();
    CallResult opened = open_source("/dev/null");
    testing::internal::CaptureStderr();
    int status = cd_device_status();
    int info = cd_disk_info(&disc_info);
    std::string errors = testing::internal::GetCapturedStderr();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(opened.status, 3) << opened.errors;
    EXPECT_EQ(status, -1);
    EXPECT_EQ(info, -1);
    EXPECT_EQ(output, "");
    EXPECT_NE(errors.find("tammix: '/dev/null': no disc is ready in it (libcdio: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("tammix: '/dev/null': no table of contents can be read"), std::string::npos) << errors;
}

TEST(OpenFailure, NoSourceAndNoDrive)
{
    CallResult opened = open_source(nullptr);
    if (opened.status != -1) {
        GTEST_SKIP() << "this machine has a CD-ROM drive";
    }
    EXPECT_EQ(opened.errors, "tammix: no CD-ROM drive found\n");
}

}  // namespace
