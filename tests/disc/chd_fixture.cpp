// SPDX-License-Identifier: GPL-3.0-or-later
#include "chd_fixture.h"

#include <gtest/gtest.h>

void make_chd(const TempFolder& folder, const std::string& cue, const std::string& chd,
              const std::vector<std::string>& options)
{
    std::vector<std::string> argv = {"chdman", "createcd", "-i", cue, "-o", chd};
    argv.insert(argv.end(), options.begin(), options.end());
    ProcessResult made = run_process(argv, folder.path());
    ASSERT_EQ(made.status, 0) << "chdman createcd failed (is mame-tools installed?)\n" << made.out << made.err;
}
