// SPDX-License-Identifier: GPL-3.0-or-later
// One run of mixdecode: the file checked, every frame and sound piece
// decoded in order, each into the outputs asked for. Returns the exit
// status: 0 clean; 1 when damage was met, the file was refused or an
// output failed.
#pragma once

#include "mixdecode/options.h"

int decode_run(const Options& options);
