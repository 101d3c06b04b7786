// What the host adds to the platform of src/run/sys.h.
#pragma once

// Names that sys_file_create must not empty: it refuses (nullptr, with a
// line on standard error) every name for which is_kept answers true.
void sys_posix_keep_files(bool (*is_kept)(const char* name));
