// SPDX-License-Identifier: GPL-3.0-or-later
// Sums and products of numbers read from an image's files: a crafted file
// may hold any value, and a result that wrapped would pass the checks made
// on it. Each answers false where the exact result does not fit in 64 bits.
#pragma once

#include <stdint.h>

// *sum = a + b; false (and *sum meaningless) when it overflows.
inline bool checked_add(int64_t a, int64_t b, int64_t* sum)
{
    return !__builtin_add_overflow(a, b, sum);
}

// *product = a * b; false (and *product meaningless) when it overflows.
inline bool checked_mul(int64_t a, int64_t b, int64_t* product)
{
    return !__builtin_mul_overflow(a, b, product);
}

// *value = the unsigned number read from a file, as a signed one; false
// when it lies beyond INT64_MAX.
inline bool checked_signed(uint64_t number, int64_t* value)
{
    *value = static_cast<int64_t>(number);
    return number <= static_cast<uint64_t>(INT64_MAX);
}
