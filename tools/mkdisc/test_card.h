// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of a watchable sample movie: colour bars, a grey ramp and a
// white square that crosses the picture, 256 x 240 pixels.
#pragma once

#include <stdint.h>

#include "codec/picture.h"

// The square crosses the picture once in this many frames, then starts
// again, so one cycle of pictures serves a movie of any length.
constexpr uint32_t TEST_CARD_CYCLE = 60;
constexpr int TEST_CARD_STRIPS = 15;

// Picture `frame` (from 0) of the card; frame and frame + TEST_CARD_CYCLE
// are the same picture.
Picture test_card(uint32_t frame);
