// SPDX-License-Identifier: GPL-3.0-or-later
// Running programs from the tests: the built programs and the peers.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "temp_folder.h"

struct ProcessResult {
    int status;         // exit status, or 128 + signal
    int killed_by = 0;  // the signal that ended it; 0 when it exited
    std::string out;    // standard output
    std::string err;    // standard error
};

// Runs argv (argv[0] a path, or a name looked up in PATH) in folder cwd with
// no standard input, and waits for it. Standard output goes to stdout_path
// when one is given (out stays empty), else it is captured like standard
// error.
ProcessResult run_process(const std::vector<std::string>& argv, const std::string& cwd,
                          const std::string& stdout_path = "");

// A program started without waiting for it, in a process group of its own
// so that it and its children can be ended together (kill(-pid, ...)).
struct StartedProcess {
    pid_t pid;
    std::string out_path;  // its standard output, empty when not ours to read
    std::string err_path;  // its standard error
};

// Starts argv in folder cwd, no standard input, its output to these files.
StartedProcess start_process(const std::vector<std::string>& argv, const std::string& cwd, const std::string& out_path,
                             const std::string& err_path);

// Waits for the program and reads what it wrote.
ProcessResult finish_process(const StartedProcess& started);
