// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_card.h"

#include <math.h>

namespace {

constexpr int WIDTH = 256;
constexpr int HEIGHT = TEST_CARD_STRIPS * 16;
constexpr int BARS_END = 160;  // lines of colour bars
constexpr int RAMP_END = 192;  // then the grey ramp, then the square's band
constexpr int SQUARE = 32;
constexpr int SQUARE_TOP = 200;

struct Yuv {
    uint8_t y, u, v;
};

uint8_t clamp_byte(double v)
{
    return static_cast<uint8_t>(lround(v < 0 ? 0 : (v > 255 ? 255 : v)));
}

// Full-range BT.601, the matrix the decoder's pictures are shown through.
Yuv from_rgb(double r, double g, double b)
{
    return {clamp_byte(0.299 * r + 0.587 * g + 0.114 * b), clamp_byte(128 - 0.168736 * r - 0.331264 * g + 0.5 * b),
            clamp_byte(128 + 0.5 * r - 0.418688 * g - 0.081312 * b)};
}

// The eight bars at 75%: white, yellow, cyan, green, magenta, red, blue, black.
Yuv bar_colour(int x)
{
    static const uint8_t rgb[8][3] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                                      {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
    const uint8_t* c = rgb[x / (WIDTH / 8)];
    return from_rgb(191.0 * c[0], 191.0 * c[1], 191.0 * c[2]);
}

Yuv pixel(uint32_t frame, int x, int y)
{
    if (y < BARS_END)
        return bar_colour(x);
    if (y < RAMP_END)
        return {static_cast<uint8_t>(x), 128, 128};
    const int left = static_cast<int>(frame % TEST_CARD_CYCLE) * (WIDTH - SQUARE) / (TEST_CARD_CYCLE - 1);
    const bool in_square = x >= left && x < left + SQUARE && y >= SQUARE_TOP && y < SQUARE_TOP + SQUARE;
    return in_square ? Yuv{235, 128, 128} : Yuv{16, 128, 128};
}

}  // namespace

Picture test_card(uint32_t frame)
{
    Picture p;
    p.height = HEIGHT;
    p.y.resize(static_cast<size_t>(WIDTH) * HEIGHT);
    p.u.resize(static_cast<size_t>(WIDTH / 2) * (HEIGHT / 2));
    p.v.resize(p.u.size());
    for (int y = 0; y < HEIGHT; y++) {
        for (int x = 0; x < WIDTH; x++) {
            p.y[static_cast<size_t>(y) * WIDTH + x] = pixel(frame, x, y).y;
        }
    }
    // Each chroma sample from the top left pixel of its 2 x 2 cell: the bars
    // change on even pixels, and the square is as grey as its band.
    for (int y = 0; y < HEIGHT / 2; y++) {
        for (int x = 0; x < WIDTH / 2; x++) {
            const Yuv c = pixel(frame, 2 * x, 2 * y);
            p.u[static_cast<size_t>(y) * (WIDTH / 2) + x] = c.u;
            p.v[static_cast<size_t>(y) * (WIDTH / 2) + x] = c.v;
        }
    }
    return p;
}
