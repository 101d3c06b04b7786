// SPDX-License-Identifier: GPL-3.0-or-later
// The EDC of a CD-ROM data sector: a CRC-32 over x^32+x^31+x^16+x^15+x^4+
// x^3+x+1, bits taken lowest first (reflected), starting from 0, no final
// inversion; the sector stores it little-endian after the bytes it covers.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The EDC of bytes[0..length-1], the fastest way this processor has.
uint32_t sector_edc(const uint8_t* bytes, size_t length);

// The ways of computing it: by tables, eight bytes a step, which every
// processor has; by carry-less multiplication, 64 bytes a step, on x86
// processors that have it (PCLMULQDQ), about five times as fast; and the
// same four 128-bit lanes to a 512-bit register, 256 bytes a step, on
// those that have AVX-512 and VPCLMULQDQ.
enum EdcWay { EDC_BY_TABLE, EDC_CARRYLESS, EDC_CARRYLESS_WIDE };

// True when this processor can compute the EDC `way`.
bool edc_way_available(EdcWay way);

// The EDC of bytes[0..length-1] computed `way`, which must be available.
uint32_t sector_edc_with(EdcWay way, const uint8_t* bytes, size_t length);
