// SPDX-License-Identifier: GPL-3.0-or-later
// With standard error not a terminal a run shows no progress at all: its
// standard error holds only its notes and its standard output its own lines.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "maker_output.h"
#include "process.h"

namespace {

TEST(ProgressRedirected, AddsNothingToEitherStream)
{
    TempFolder folder;
    ProcessResult made =
        run_process({MKDISC_BIN, "--movie=frames=400,video=20000-40000,audio=526", folder / "disc"}, folder.path());
    ASSERT_EQ(made.status, 0) << made.err;
    MakerOutput placed = parse_maker_output(made.out);
    ASSERT_EQ(placed.movies.size(), 1u) << made.out;
    int block = placed.movies[0].block;

    ProcessResult run =
        run_process({TAMMIX_BIN, "--cdrom=disc.cue", "OUT.MIX", std::to_string(block), "400"}, folder.path());
    EXPECT_EQ(run.status, 0) << run.out;
    // Only the note that the estimated rate does not fit the mono sound.
    EXPECT_EQ(run.err, "tammix: at FPS 30 the pictures last 13.33 s and the mono sound (15734 Hz, code 3) 26.74 s: "
                       "for mono sound give FPS 15\n");
    std::regex own_lines("start=1 end=2 total=[0-9]+\n" + std::to_string(block) +
                         "\nCD-ROM analyzing & extracting\\.\\.\\.\n"
                         "RAINBOW block number=[0-9]+\nFPS=30\nMIX file making\\.\\.\\.\nCompleted\\.\n");
    EXPECT_TRUE(std::regex_match(run.out, own_lines)) << run.out;
}

}  // namespace
