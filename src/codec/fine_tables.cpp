// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/fine_tables.h"

// Nearly flat, a step more for each row and column: for the error in the
// samples a flat table is what spends the bytes best, and the tilt stops
// the highest frequencies from taking codes for little gain. Factor 1 gives
// steps of 1 to 4, factor 4 the table itself. The chroma DC step, which
// no factor scales, is 2. Measured on photographs against the common
// tables and JPEG's (bench/README.md).
// clang-format off
const uint8_t FINE_BASE_TABLES[128] = {
    // luma: 4 + row + column
     4,  5,  6,  7,  8,  9, 10, 11,
     5,  6,  7,  8,  9, 10, 11, 12,
     6,  7,  8,  9, 10, 11, 12, 13,
     7,  8,  9, 10, 11, 12, 13, 14,
     8,  9, 10, 11, 12, 13, 14, 15,
     9, 10, 11, 12, 13, 14, 15, 16,
    10, 11, 12, 13, 14, 15, 16, 17,
    11, 12, 13, 14, 15, 16, 17, 18,
    // chroma: 3 + row + column, the DC 8
     8,  4,  5,  6,  7,  8,  9, 10,
     4,  5,  6,  7,  8,  9, 10, 11,
     5,  6,  7,  8,  9, 10, 11, 12,
     6,  7,  8,  9, 10, 11, 12, 13,
     7,  8,  9, 10, 11, 12, 13, 14,
     8,  9, 10, 11, 12, 13, 14, 15,
     9, 10, 11, 12, 13, 14, 15, 16,
    10, 11, 12, 13, 14, 15, 16, 17,
};
// clang-format on

const QuantiserSet& fine_quantiser_set()
{
    static const QuantiserSet set = [] {
        QuantiserSet s;
        quantiser_set_make(FINE_BASE_TABLES, s);
        return s;
    }();
    return set;
}
