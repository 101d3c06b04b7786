// SPDX-License-Identifier: GPL-3.0-or-later
// The value bits after a size category s (0 .. 9): s raw bits, the upper
// half of them the positive values, the lower half the negative ones.
#pragma once

// The size category of a value: how many bits its magnitude takes.
inline int value_category(int value)
{
    const unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
    return magnitude ? 32 - __builtin_clz(magnitude) : 0;
}

// The s raw bits that stand for value.
inline unsigned value_bits(int value, int s)
{
    return value >= 0 ? static_cast<unsigned>(value) : static_cast<unsigned>(value + (1 << s) - 1);
}

// The value s raw bits stand for (s > 0).
inline int value_of_bits(int bits, unsigned s)
{
    return bits < (1 << (s - 1)) ? bits - ((1 << s) - 1) : bits;
}
