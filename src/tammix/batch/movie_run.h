// SPDX-License-Identifier: GPL-3.0-or-later
// One conversion of a batch, run as its own process.
#pragma once

#include <string>
#include <vector>

struct MovieRun {
    bool exited;            // the run ended with an exit status (no signal, no failure to start)
    int status;             // that status: 0 after "Completed."
    std::string last_line;  // its last line on standard output, or what became of it
    // Its lines on standard error (the reasons of a failure among them),
    // without the program's name; they went to this process's standard
    // error as they came too.
    std::vector<std::string> messages;
};

// Runs `tammix [--cdrom=SOURCE] ARGS...` (source nullptr: no --cdrom) in a
// forked child: the child selects the source afresh and calls the
// converter with exactly these arguments, so the files it writes are those
// of that command. Its standard output comes back through a pipe; its
// standard error is this process's, where its progress line shows behind
// label. A run that fails ends only the child. A signal that reaches the
// batch while the child runs is passed on to it, which deletes what it
// wrote as any interrupted run does (tammix/platform/interrupts.h).
// Forked rather than started anew from the program file: the child goes
// through none of main's option handling, so it takes no hold of the
// working files of its own (the batch holds them for it) and needs no
// way to be told its label.
MovieRun run_movie(const char* source, const std::vector<std::string>& args, const std::string& label);
