// SPDX-License-Identifier: GPL-3.0-or-later
// A drive's faults, played by the drive double below libcdio's Linux
// driver: each gives the original's line and exit status, its reason on
// standard error, and leaves what the same failure leaves with an image;
// a read the drive fails is tried again, unless the disc was changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "disc_fixture.h"
#include "drive_run.h"

namespace {

enum { TRIES = 4 };  // how often a failing sector is asked for

struct FaultCase {
    const char* name;
    std::string faults;  // with B for the movie's first sector, C for a sector in it
    std::string line;    // the last line on standard output
    std::string reason;  // in the line on standard error
    bool older_output;   // an older OUT.MIX there: the run keeps working files, and leaves them
    int reads_of_c;      // how often sector C is asked for; -1: not counted
};

std::string with_sectors(std::string text, long first, long inner)
{
    for (size_t at = text.find_first_of("BC"); at != std::string::npos; at = text.find_first_of("BC")) {
        text.replace(at, 1, std::to_string(text[at] == 'B' ? first : inner));
    }
    return text;
}

std::string last_line(const std::string& out)
{
    const size_t end = out.find_last_not_of('\n');
    if (end == std::string::npos) {
        return "";
    }
    const size_t begin = out.rfind('\n', end);
    return out.substr(begin == std::string::npos ? 0 : begin + 1,
                      end - (begin == std::string::npos ? 0 : begin + 1) + 1);
}

TEST(DriveFaults, EachGivesTheOriginalsLineAndLeavesWhatAnImageLeaves)
{
    const FaultCase cases[] = {
        {"no disc", "no-disc", "Media not insert.", "there is no disc in it", false, 0},
        {"tray open", "tray-open", "Drive not ready.", "the tray is open", false, 0},
        {"not ready", "not-ready", "Drive not ready.", "no disc is ready in it", false, 0},
        {"no table of contents", "no-toc", "Not play compact disc.", "no table of contents can be read", false, 0},
        {"the first sector unreadable", "bad-sector=B", "Read error.",
         "cannot read sector B of '/dev/cdrom': Input/output error in 4 tries", false, -1},
        {"a sector in the movie unreadable", "bad-sector=C", "Read error.",
         "cannot read sector C of '/dev/cdrom': Input/output error in 4 tries", false, TRIES},
        {"a sector in the movie unreadable, over an older MIX file", "bad-sector=C", "Read error.",
         "cannot read sector C of '/dev/cdrom': Input/output error in 4 tries", true, TRIES},
        // The new MIX file held the chunks read, in place of the working
        // files, and is deleted unfinished, as over a disc image.
        {"the disc changed", "changed-after=6", "Read error.", "the disc in the drive was changed", false, 1},
    };
    TempFolder folder;
    const MadeMovie movie = make_disc(folder, "disc", {"--tail-audio=50", "--movie=frames=20"})[0];
    const long inner = movie.block + 6;
    int made = 0;
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleDrive drive;
        drive.cue = folder / "disc.cue";
        drive.faults = with_sectors(c.faults, movie.block, inner);
        drive.log = folder / ("calls" + std::to_string(made));
        const std::string dir = folder / ("run" + std::to_string(made++));
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        if (c.older_output) {
            write_text(dir + "/OUT.MIX", "older");
        }
        ProcessResult r = tammix_over_drive(drive, {"OUT.MIX", std::to_string(movie.block), "20"}, dir);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_EQ(last_line(r.out), c.line) << r.out;
        EXPECT_NE(r.err.find(with_sectors(c.reason, movie.block, inner)), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        const std::vector<std::string> left = list_folder(dir);
        if (c.older_output) {
            EXPECT_EQ(left, (std::vector<std::string>{"ADPCMDAT.TMP", "DCT_DATA.TMP", "OUT.MIX"}));
            EXPECT_EQ(read_text(dir + "/OUT.MIX"), "older");
        } else {
            EXPECT_TRUE(left.empty()) << left.size() << " files left";
        }
        if (c.reads_of_c >= 0) {
            EXPECT_EQ(reads_of(read_text(drive.log), inner), c.reads_of_c);
        }
    }
}

// --tracks, --scan and --convert-all over a drive that cannot be read
// fail, saying why, and write nothing.
TEST(DriveFaults, TheTrackListAndTheScanSayWhyTheDriveCannotBeRead)
{
    const struct {
        const char* faults;
        const char* reason;
    } cases[] = {
        {"no-disc", "tammix: '/dev/cdrom': there is no disc in it\n"},
        {"tray-open", "tammix: '/dev/cdrom': the tray is open\n"},
        {"not-ready", "tammix: '/dev/cdrom': no disc is ready in it"},
        {"no-toc", "tammix: '/dev/cdrom': no table of contents can be read"},
    };
    const struct {
        const char* option;
        const char* line;  // on standard error after the reason
    } runs[] = {
        {"--tracks", "tammix: no track list: the source cannot be read\n"},
        {"--scan", "Nothing scanned: the source cannot be read.\n"},
        {"--convert-all", "Nothing scanned: the source cannot be read.\n"},
    };
    TempFolder folder;
    make_disc(folder, "disc", {"--movie=frames=20"});
    const std::vector<std::string> disc = list_folder(folder.path());
    for (const auto& c : cases) {
        for (const auto& run : runs) {
            SCOPED_TRACE(std::string(c.faults) + " " + run.option);
            DoubleDrive drive;
            drive.cue = folder / "disc.cue";
            drive.faults = c.faults;
            ProcessResult r = tammix_over_drive(drive, {run.option}, folder.path());
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err.rfind(c.reason, 0), 0u) << r.err;
            EXPECT_NE((r.out + r.err).find(run.line), std::string::npos) << r.out << r.err;
            EXPECT_EQ(list_folder(folder.path()), disc);
        }
    }
}

// A read the drive fails a few times and then gives converts the movie as
// the image does, saying on standard error that it took more than one try;
// so do reads that take their time. A sector of an audio track is refused
// at the first answer, not asked for again.
TEST(DriveFaults, AReadThatSucceedsAgainConverts)
{
    TempFolder folder;
    const MadeMovie movie = make_disc(folder, "disc", {"--movie=frames=20"})[0];
    const std::vector<std::string> args = {"OUT.MIX", std::to_string(movie.block), "20", "15"};
    std::vector<std::string> image_args = args;
    image_args.insert(image_args.begin(), "--cdrom=disc.cue");
    ProcessResult image = run_tammix(folder.path(), image_args);
    ASSERT_EQ(image.status, 0) << image.err;
    const std::vector<unsigned char> expected = read_file(folder / "OUT.MIX");
    const long inner = movie.block + 5;
    const struct {
        std::string faults;
        std::string err;
        int reads_of_inner;
        int read_ms;  // how long each read takes
    } cases[] = {
        {"bad-sector=" + std::to_string(inner) + ":1",
         "tammix: sector " + std::to_string(inner) + " of '/dev/cdrom' read at try 2\n", 2, 0},
        {"bad-sector=" + std::to_string(inner) + ":3",
         "tammix: sector " + std::to_string(inner) + " of '/dev/cdrom' read at try 4\n", TRIES, 0},
        {"slow=15", "", 1, 15},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults);
        DoubleDrive drive;
        drive.cue = folder / "disc.cue";
        drive.faults = c.faults;
        drive.log = folder / ("calls" + std::to_string(made));
        const std::string dir = folder / ("run" + std::to_string(made++));
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        const auto start = std::chrono::steady_clock::now();
        ProcessResult r = tammix_over_drive(drive, args, dir);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out, image.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(read_file(dir + "/OUT.MIX") == expected);
        const std::string calls = read_text(drive.log);
        EXPECT_EQ(reads_of(calls, inner), c.reads_of_inner);
        // Each sector came in a read of its own, and each took its time.
        EXPECT_GE(took, std::chrono::milliseconds(c.read_ms * sectors_read(calls)));
    }

    DoubleDrive drive;
    drive.cue = folder / "disc.cue";
    drive.log = folder / "audio-calls";
    const std::string dir = folder / "audio";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    ProcessResult r = tammix_over_drive(drive, {"OUT.MIX", "10", "20"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(last_line(r.out), "Read error.");
    EXPECT_EQ(r.err, "tammix: cannot read sector 10 of '/dev/cdrom': it lies in track 1, which is AUDIO\n");
    EXPECT_EQ(reads_of(read_text(drive.log), 10), 1);
    EXPECT_TRUE(list_folder(dir).empty());
}

}  // namespace
