// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT, SIGTERM and SIGHUP, as make treats an interrupted target: a run
// they end deletes the files it made (the part of its MIX file, its working
// files) and says so on standard error; a batch they end first ends its
// running conversion and waits for it. Either then dies of the same signal
// with its default action, so that its parent (a shell, make, a script)
// sees a death by that signal and stops as it would for any program; a
// shell shows it as status 128 + the signal's number.
#pragma once

#include <sys/types.h>

// A conversion run: from now on those signals delete the files tracked
// below before the process dies of them.
void interrupts_clean_up_run();

// While held, the three signals wait: a file is opened and tracked in one
// step, so that none is made that a signal would not find.
void interrupts_hold();
void interrupts_let_go();

// A file this run has just opened for writing under name, as fd. Only a
// plain file is tracked: a device or pipe named as the output (/dev/null)
// is never deleted. output: the MIX file, which interrupts_output_complete
// lets go; the working files stay tracked until they are deleted.
void interrupts_track_file(const char* name, int fd, bool output);
// The MIX file is closed with all its bytes: a signal now leaves it be.
void interrupts_output_complete();
// The run has deleted name itself.
void interrupts_forget_file(const char* name);
// Deletes now, the signals held, every file a signal would delete (a run
// that cannot store what it writes leaves nothing behind either), calling
// deleted(name, output) for each.
void interrupts_delete_tracked(void (*deleted)(const char* name, bool output));

// A batch: from now on those signals are passed on to the running
// conversion (none running: the batch dies of them at once), and
// interrupts_received answers the one that was.
void interrupts_pass_to_conversions();
// Forks a conversion with the signals held over the fork: the parent knows
// its child before a signal can come. The child starts with the defaults
// and the signals let go; it installs its own handling.
pid_t interrupts_fork_conversion();
// Waits for the child of interrupts_fork_conversion to end and reaps it;
// a signal that comes after that is no longer passed on. Returns waitpid's
// answer; *wait_status as waitpid gives it.
pid_t interrupts_wait_conversion(pid_t child, int* wait_status);
// The signal passed on to a conversion since interrupts_pass_to_conversions,
// 0 when none was.
int interrupts_received();

// "SIGINT", "SIGTERM" or "SIGHUP".
const char* interrupts_signal_name(int signal);

// Dies of signal as its default action would, having done nothing else.
[[noreturn]] void interrupts_end_by(int signal);
