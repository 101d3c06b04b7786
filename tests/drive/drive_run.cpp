// SPDX-License-Identifier: GPL-3.0-or-later
#include "drive_run.h"

#include <stdlib.h>

#include <sstream>

ProcessResult run_over_drive(const DoubleDrive& drive, const std::vector<std::string>& argv, const std::string& cwd)
{
    // A sanitized program would object to a library loaded before its
    // runtime.
    const char* sanitizer = getenv("ASAN_OPTIONS");
    const std::string asan_options = std::string(sanitizer != nullptr ? sanitizer : "") +
                                     (sanitizer != nullptr && *sanitizer != '\0' ? ":" : "") +
                                     "verify_asan_link_order=0";
    std::vector<std::string> all = {"/usr/bin/env",
                                    std::string("LD_PRELOAD=") + DRIVE_DOUBLE_LIB,
                                    "DRIVE_DOUBLE_PATH=" + drive.device,
                                    "DRIVE_DOUBLE_CUE=" + drive.cue,
                                    "DRIVE_DOUBLE_FAULT=" + drive.faults,
                                    "DRIVE_DOUBLE_LOG=" + drive.log,
                                    "ASAN_OPTIONS=" + asan_options};
    all.insert(all.end(), argv.begin(), argv.end());
    return run_process(all, cwd);
}

ProcessResult tammix_over_drive(const DoubleDrive& drive, const std::vector<std::string>& args, const std::string& cwd)
{
    std::vector<std::string> argv = {TAMMIX_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_over_drive(drive, argv, cwd);
}

int reads_of(const std::string& log_text, long lsn)
{
    std::istringstream lines(log_text);
    std::string line;
    const std::string plain = "read " + std::to_string(lsn);
    int count = 0;
    while (std::getline(lines, line)) {
        if (line == plain || line.rfind(plain + ":", 0) == 0) {
            count++;
        }
    }
    return count;
}

int sectors_read(const std::string& log_text)
{
    std::istringstream lines(log_text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        count += line.rfind("read ", 0) == 0 ? 1 : 0;
    }
    return count;
}
