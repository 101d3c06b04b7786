// SPDX-License-Identifier: GPL-3.0-or-later
// Programs run over the drive double: a CD-ROM drive at a path, holding a
// disc from the test-disc maker, as libcdio's Linux driver sees it.
#pragma once

#include <string>
#include <vector>

#include "process.h"

struct DoubleDrive {
    std::string device = "/dev/cdrom";  // the path the double answers
    std::string cue;                    // the disc in it, an absolute path
    std::string faults;                 // DRIVE_DOUBLE_FAULT
    std::string log;                    // where it writes the calls it answers, if anywhere
};

// Runs argv (argv[0] a path) in folder cwd over the drive.
ProcessResult run_over_drive(const DoubleDrive& drive, const std::vector<std::string>& argv, const std::string& cwd);

// Runs the built tammix with args in folder cwd over the drive.
ProcessResult tammix_over_drive(const DoubleDrive& drive, const std::vector<std::string>& args, const std::string& cwd);

// How often the double's log says sector lsn was read, whether or not
// the read succeeded.
int reads_of(const std::string& log_text, long lsn);

// How many sector reads the double's log holds.
int sectors_read(const std::string& log_text);
