// SPDX-License-Identifier: GPL-3.0-or-later
// One run of mixput: the disc opened, every movie's place measured and
// checked, the copy written, read back and moved into place.
#pragma once

#include "mixput/options.h"

// Returns the exit status: 0 when the copy is in place, 1 when nothing
// was written (every reason on standard error).
int put_run(const PutOptions& options);
