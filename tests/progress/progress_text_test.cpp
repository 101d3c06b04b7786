// SPDX-License-Identifier: GPL-3.0-or-later
// The text of the progress line: fields, rounding, and what is left out
// while it is unknown.
#include <gtest/gtest.h>

#include "progress/progress_text.h"

namespace {

struct TextCase {
    ProgressFigures figures;
    const char* text;
};

TEST(ProgressText, ShowsEachFigureAsAUserReadsIt)
{
    const TextCase cases[] = {
        // Rate and time left not measured yet: left out, not shown as 0.
        {{"extracting", 1, 10, "frames", 30000, -1, -1}, "extracting 1/10 frames (10%), 0.0 MB"},
        {{"writing", 1234, 5000, "frames", 45200000, 3100000, 11.2},
         "writing 1234/5000 frames (24%), 45.2 MB, 3.1 MB/s, 0:12 left"},
        // Past 100 MB whole megabytes; past an hour hours.
        {{"extracting", 4999, 5000, "frames", 123456789, 150000000, 3725},
         "extracting 4999/5000 frames (99%), 123 MB, 150 MB/s, 1:02:05 left"},
        // Done: 100% and nothing left.
        {{"writing", 5000, 5000, "frames", 1000000, 1000000, 0},
         "writing 5000/5000 frames (100%), 1.0 MB, 1.0 MB/s, 0:00 left"},
        // A stalled source gives an absurd estimate; it stays readable.
        {{"extracting", 1, 4000000000u, "frames", 0, 0, 1e30},
         "extracting 1/4000000000 frames (0%), 0.0 MB, 0.0 MB/s, 99:59:59 left"},
        // No total known: no fraction, no percentage.
        {{"scanning", 75, 0, "sectors", 153600, -1, -1}, "scanning 75 sectors, 0.2 MB"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(progress_text(c.figures), c.text);
    }
}

}  // namespace
