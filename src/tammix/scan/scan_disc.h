// SPDX-License-Identifier: GPL-3.0-or-later
// tammix --scan: reads the data tracks of the chosen source once, forwards,
// one sector per request, and prints the streams that plausibly begin there.
#pragma once

#include <stdint.h>

#include "tammix/scan/scan_table.h"

// What the scan prints when the source cannot be opened.
#define SCAN_UNREADABLE_LINE "Nothing scanned: the source cannot be read.\n"

// source as given with --cdrom (nullptr: the first drive), already selected
// with host_cdrom_select. Returns the exit status: 0 when the scan ran to
// the end of the data, 1 when the source or a sector could not be read or
// standard output could not be written.
int scan_disc(const char* source, uint32_t min_frames);

// The scan itself, printing nothing on standard output: false when the
// source cannot be opened (the reason is on standard error), otherwise the
// outcome, a read error included. The progress line is cleared at the end.
bool scan_source(const char* source, uint32_t min_frames, ScanOutcome* outcome);
