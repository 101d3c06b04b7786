// SPDX-License-Identifier: GPL-3.0-or-later
// What the positional arguments of a conversion read as, where a user could
// think otherwise: said on standard error, while the run reads them as the
// original tool does.
#pragma once

#include <vector>

// arguments: filename CDROM_block_address total_frames [FPS] [Sampling_rate] ...
void note_argument_readings(const std::vector<const char*>& arguments);
