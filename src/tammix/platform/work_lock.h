// SPDX-License-Identifier: GPL-3.0-or-later
// One run at a time per folder. The working files (DCT_DATA.TMP,
// ADPCMDAT.TMP) have fixed names in the current folder, so two runs there
// would empty and overwrite each other's chunks. A run holds the folder
// itself: an exclusive flock on a descriptor of ".". The folder outlives
// the working files that are deleted and made anew in it, nothing is
// created for the lock (nothing to leave behind), and the system drops it
// when the process ends, however it ends.
#pragma once

enum WorkLockState {
    WORK_LOCK_HELD,           // this process holds the folder
    WORK_LOCK_IN_USE,         // another process holds it
    WORK_LOCK_NOT_AVAILABLE,  // the folder cannot be locked here (no locks on
                              // this file system, the folder not readable):
                              // nothing is known of other runs
    WORK_LOCK_FAILED,         // the attempt itself failed (no descriptors left)
};

// Takes the current folder at once or not at all; a process that holds it
// already gets WORK_LOCK_HELD again. Otherwise *error is the errno and
// *call the call that answered it ("open" or "flock").
WorkLockState work_lock_take(int* error, const char** call);
// Gives the folder up, for a caller that goes on in another folder.
void work_lock_release();

// The line a run refused for another run prints on standard output.
#define WORK_LOCK_IN_USE_LINE "DCT_DATA.TMP is in use by another run."

// Holds the folder for a run, or for a whole batch of runs; once settled,
// later calls do nothing. In use: the reason on standard error, the line
// above on standard output, and the process ends with status 1. Not
// available: says so on standard error and returns true (the run goes on
// without it). Failed: says why on standard error and returns false.
bool work_lock_hold_for_run();
