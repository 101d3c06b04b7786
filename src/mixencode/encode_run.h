// SPDX-License-Identifier: GPL-3.0-or-later
// One run of mixencode: the settings from the original and the options,
// the first pass that measures every picture, the plan, and the second pass
// that writes the MIX file. Returns the exit status.
#pragma once

#include "mixencode/options.h"

int encode_run(const Options& options);
