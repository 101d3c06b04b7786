// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/quantiser.h"

// clang-format off
const uint8_t COMMON_BASE_TABLES[128] = {
    // luma
    4, 3, 4, 5, 6, 6, 7, 7, 3, 3, 4, 5, 6, 7, 7, 35, 4, 4, 5, 5, 6, 7, 11, 59, 4, 4, 5, 6, 7, 11, 23, 254,
    5, 5, 6, 7, 11, 35, 67, 254, 5, 5, 6, 7, 27, 55, 254, 254, 6, 6, 7, 11, 59, 75, 254, 254,
    7, 7, 11, 63, 119, 254, 254, 254,
    // chroma
    12, 4, 5, 7, 19, 131, 254, 254, 4, 4, 5, 7, 27, 254, 254, 254, 4, 5, 7, 11, 99, 254, 254, 254,
    5, 6, 7, 19, 131, 254, 254, 254, 7, 7, 11, 99, 254, 254, 254, 254, 7, 11, 67, 254, 254, 254, 254, 254,
    11, 99, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254,
};
// clang-format on

namespace {

uint8_t clamp_table(int value)
{
    return static_cast<uint8_t>(value < 1 ? 1 : (value > 254 ? 254 : value));
}

}  // namespace

void rescale_tables(const uint8_t* base_y, const uint8_t* base_uv, unsigned factor, uint8_t* work_y, uint8_t* work_uv)
{
    for (int i = 0; i < 64; i++) {
        work_y[i] = clamp_table((base_y[i] * factor) >> 2);
        work_uv[i] = clamp_table((base_uv[i] * factor) >> 2);
    }
    work_uv[0] = clamp_table(base_uv[0] >> 2);
}
