// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/fdct.h"

#include "codec/dct_basis.h"

void fdct_block(const double* in, double* out)
{
    static double c[8][8];
    static bool made = false;
    if (!made) {
        for (int u = 0; u < 8; u++)
            for (int x = 0; x < 8; x++)
                c[u][x] = dct_basis(u, x);
        made = true;
    }
    for (int v = 0; v < 8; v++) {
        for (int u = 0; u < 8; u++) {
            double sum = 0;
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++)
                    sum += in[8 * y + x] * c[u][x] * c[v][y];
            out[8 * v + u] = sum / 16;
        }
    }
}
