// SPDX-License-Identifier: GPL-3.0-or-later
// Base tables of the encoder's own, sent in a picture's first strip (type
// FF) in place of the common encoder's where they give less error for the
// bytes. The common tables stop high frequencies at steps of 63 and more
// from factor 1 on; these keep them, for pictures given many bytes.
#pragma once

#include <stdint.h>

#include "codec/strip_encoder.h"

extern const uint8_t FINE_BASE_TABLES[128];

// The quantiser set of FINE_BASE_TABLES, made once.
const QuantiserSet& fine_quantiser_set();
