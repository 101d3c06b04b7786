// SPDX-License-Identifier: GPL-3.0-or-later
// Host-only diagnostics of the CD-ROM access: one line each on standard
// error, so that standard output keeps exactly the run's own lines.
#pragma once

// Writes "tammix: " and the formatted text as one line to standard error.
void cdrom_report(const char* format, ...) __attribute__((format(printf, 1, 2)));
