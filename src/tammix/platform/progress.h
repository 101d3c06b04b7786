// SPDX-License-Identifier: GPL-3.0-or-later
// What the host counts for the progress line beyond what the core reports.
#pragma once

#include <stddef.h>

// Called by the file layer for every write: the progress line shows the
// bytes each phase has written (the extracted chunks, then the MIX file).
void progress_count_bytes(size_t n);
