// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT, SIGTERM and SIGHUP, as make treats an interrupted target: a run
// they end deletes the files it made (the part of its output, its working
// files) and says so on standard error, then dies of the same signal with
// its default action, so that its parent (a shell, make, a script) sees a
// death by that signal and stops as it would for any program; a shell
// shows it as status 128 + the signal's number. For every program that
// writes files.
#pragma once

#include <sys/types.h>

// A run of `program` (the name its line begins with): from now on those
// signals delete the files tracked below before the process dies of them.
void interrupts_clean_up_run(const char* program);

// While held, the three signals wait: a file is made and tracked in one
// step, so that none is made that a signal would not find.
void interrupts_hold();
void interrupts_let_go();

// A file this run has just opened for writing under name, as fd. Only a
// plain file is tracked: a device or pipe named as the output (/dev/null)
// is never deleted. output: the file the run is for, which
// interrupts_output_complete lets go; the working files stay tracked until
// they are deleted or forgotten.
void interrupts_track_file(const char* name, int fd, bool output);
// A folder the run has just made for files of its own (mkdtemp), and the
// names of the files it will make in it: a signal deletes those that are
// there, then the folder when it is empty.
void interrupts_track_folder(const char* folder, const char* const* files, int count);
// The output is closed with all its bytes: a signal now leaves it be.
void interrupts_output_complete();
// The run has deleted name (a file or a tracked folder) itself, or moved
// it where it belongs.
void interrupts_forget_file(const char* name);
// Deletes now, the signals held, every file a signal would delete (a run
// that cannot store what it writes leaves nothing behind either), calling
// deleted(name, output) for each.
void interrupts_delete_tracked(void (*deleted)(const char* name, bool output));

// Opens name for writing as open(2) with O_WRONLY | O_CREAT | flags and
// tracks it (interrupts_track_file) in one step. A named pipe that nobody
// reads is waited on with the signals let go, so that they still end the
// run; nothing is created then, as the pipe is there. -1, with errno, on
// failure.
int interrupts_open_tracked(const char* name, int flags, mode_t mode, bool output);

// Sends the three signals to handler from now on, each with the others
// held while it runs; a signal ignored when the program started (nohup, a
// background job of a script) stays ignored, as a shell leaves it.
void interrupts_handle(void (*handler)(int));

// "SIGINT", "SIGTERM" or "SIGHUP".
const char* interrupts_signal_name(int signal);

// Dies of signal as its default action would, having done nothing else.
[[noreturn]] void interrupts_end_by(int signal);
