// SPDX-License-Identifier: GPL-3.0-or-later
// The commands the scan prints give the frame rate at which a movie's
// pictures last as long as its sound: converted by them and decoded by
// mixdecode, mono and stereo movies give a Y4M and a WAV file that ffprobe
// finds of one length, within one frame.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "scan_fixture.h"

namespace {

// ffprobe's duration of the first stream of a file, in seconds.
double probed_duration(const std::string& folder, const std::string& file)
{
    ProcessResult p = run_process({FFPROBE_BIN, "-v", "error", "-select_streams", "0", "-show_entries",
                                   "stream=duration", "-of", "default=noprint_wrappers=1:nokey=1", file},
                                  folder);
    EXPECT_EQ(p.status, 0) << p.err;
    return atof(p.out.c_str());
}

TEST(ScanDisc, PrintedCommandsGiveSoundAndPicturesOfOneLength)
{
    if (FFPROBE_BIN[0] == '\0') {
        GTEST_SKIP() << "ffprobe is not installed (Debian package ffmpeg)";
    }
    struct {
        const char* name;
        const char* movie;
        const char* command_after;  // where the command stands in the scan's output
        const char* fps;            // what it gives
    } cases[] = {
        {"mono", "--movie=frames=300,audio=526", "tammix", "15"},
        {"stereo, as its note gives it", "--movie=frames=300,stereo", "if the sound is stereo: ", "15"},
        {"mono, 263 bytes a frame", "--movie=frames=120,audio=263", "tammix", "30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        make_disc(folder, "disc", {"--data-sectors=12000", c.movie});
        ProcessResult scan = run_tammix(folder.path(), {"--cdrom=disc.cue", "--scan"});
        ASSERT_EQ(scan.status, 0) << scan.err;
        std::vector<Listed> rows = table_rows(scan.out);
        ASSERT_EQ(rows.size(), 1u) << scan.out;
        std::string command = rows[0].command;
        if (std::string(c.command_after) != "tammix") {
            size_t at = scan.out.find(c.command_after);
            ASSERT_NE(at, std::string::npos) << scan.out;
            at += strlen(c.command_after);
            command = scan.out.substr(at, scan.out.find('\n', at) - at);
        }
        SCOPED_TRACE(command);
        std::istringstream words(command);
        std::vector<std::string> word{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        ASSERT_GE(word.size(), 6u);
        EXPECT_EQ(word[5], c.fps);

        ProcessResult run = run_printed(folder.path(), command);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.err, "") << "no note: pictures and sound agree";
        ProcessResult decoded =
            run_process({MIXDECODE_BIN, "--wav=movie.wav", "--y4m=movie.y4m", "MOVIE1.MIX"}, folder.path());
        ASSERT_LE(decoded.status, 1) << decoded.err;  // the maker's pictures are noise: damaged, still written
        const double pictures = probed_duration(folder.path(), "movie.y4m");
        const double sound = probed_duration(folder.path(), "movie.wav");
        EXPECT_GT(pictures, 1.0);
        EXPECT_NEAR(sound, pictures, 1.0 / atoi(c.fps));
    }
}

}  // namespace
