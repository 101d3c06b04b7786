// SPDX-License-Identifier: GPL-3.0-or-later
// The quantiser tables: the base tables an FF strip loads, and the working
// tables a rescale code makes of them.
#pragma once

#include <stdint.h>

// The base tables the common encoder writes, luma then chroma, natural
// order.
extern const uint8_t COMMON_BASE_TABLES[128];

// Both working tables for rescale factor 0 .. 15: (base x factor) >> 2,
// clamped to 1 .. 254, but the chroma DC step ignores the factor.
void rescale_tables(const uint8_t* base_y, const uint8_t* base_uv, unsigned factor, uint8_t* work_y, uint8_t* work_uv);
