// SPDX-License-Identifier: GPL-3.0-or-later
// Sound that goes on after the pictures end: read to its end and measured,
// so that the run can say how much of a longer dub is left out.
#pragma once

#include <string>

#include "mixencode/media_input.h"

// The seconds of sound left in `in` once the movie's frames have taken
// theirs (0 when the sound ended first); false with why on a read failure.
bool sound_left_seconds(AudioInput& in, double& seconds, std::string& why);
