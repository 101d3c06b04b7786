// SPDX-License-Identifier: GPL-3.0-or-later
// The five usage lines, as a run with fewer than three arguments prints them.
#pragma once

#include "base/version.h"

inline const char* const USAGE = "PC-FX CDROM Tamsel -> MIX file converter Version " TAMMIX_VERSION "\n"
                                 "Copyright (C) the tammix developers. Licence: GPL-3.0-or-later (see LICENSE).\n"
                                 "Usage : tammix filename CDROM_block_address total_frames [FPS] [Sampling_rate]\n"
                                 "Sampling rate = 0: no sound, 1: 3945, 2: 7890, 3: 15780, 4: 31560 (Mono)\n"
                                 "                9: 3945, 10: 7890, 11: 15780, 12: 31560 (Stereo)\n";
