// SPDX-License-Identifier: GPL-3.0-or-later
// The cosine basis both transforms share.
#pragma once

#include <math.h>

// c(u) cos((2x + 1) u pi / 16), c(0) = 1 / sqrt 2, else 1.
inline double dct_basis(int u, int x)
{
    const double pi = acos(-1.0);
    const double c = u == 0 ? sqrt(0.5) : 1.0;
    return c * cos((2 * x + 1) * u * pi / 16);
}
