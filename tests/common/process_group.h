// SPDX-License-Identifier: GPL-3.0-or-later
// A started program and its children as one process group: made to stop
// at a chosen point of its work, and looked for once it should be gone.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The command line that runs argv with the stop shim preloaded: the
// process stops itself (SIGSTOP) once, after the write that takes the
// bytes it wrote to files named file past bytes.
std::vector<std::string> stopping_at_write(const std::string& file, long long bytes,
                                           const std::vector<std::string>& argv);

// The same, but the process waits, running, until the named pipe fifo is
// opened for writing (open_when_read) and closed.
std::vector<std::string> waiting_at_write(const std::string& file, long long bytes, const std::string& fifo,
                                          const std::vector<std::string>& argv);
// Opens fifo for writing once a process waits to read it: the descriptor,
// or -1 when none did within 20 s.
int open_when_read(const std::string& fifo);

// Waits until a process of the group has stopped itself; false when none
// is left running first, or after 20 s.
bool wait_until_one_stopped(pid_t group);
// Waits until the stopped process of the group has signal pending (sent to
// it, or to its group, and not yet taken); false after 20 s. A signal the
// batch passes on reaches its conversion a moment after the batch's own.
bool wait_until_pending(pid_t group, int signal);
// Lets the stopped processes of the group go on (SIGCONT).
void continue_group(pid_t group);

// Waits until no process of the group is left but zombies (an orphan's
// end is taken up by another process); false after 20 s.
bool wait_until_group_ended(pid_t group);
// The processes of the group that still exist, zombies among them.
std::vector<pid_t> group_members(pid_t group);
// The processes running in folder (their current folder), whatever their
// group.
std::vector<pid_t> processes_in_folder(const std::string& folder);

// The size of the file; -1 when there is none.
long long file_size(const std::string& path);
