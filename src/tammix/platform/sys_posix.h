// SPDX-License-Identifier: GPL-3.0-or-later
// What the host adds to the platform of base/sys.h.
#pragma once

// Names that sys_file_create must not empty: it refuses (nullptr, with a
// line on standard error) every name for which is_kept answers true.
void sys_posix_keep_files(bool (*is_kept)(const char* name));

// sys_work_file_create holds the current folder for the run first
// (work_lock_hold_for_run, tammix/platform/work_lock.h): a run that finds another one
// there is refused before it creates or empties a working file.
