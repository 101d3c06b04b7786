// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/sound_chunks.h"

namespace {

// Samples of each channel in a unit: a mono byte, a stereo group.
uint64_t unit_samples(const SoundLayout& l)
{
    return l.stereo ? 4 : 2;
}

}  // namespace

uint64_t sound_samples_through(const SoundLayout& l, uint64_t frames)
{
    if (!l.present)
        return 0;
    // frames x rate / fps samples, to the nearest unit (halves up): the
    // nearest whole of frames x N / d units, with d = D x fps x unit. With
    // frames = a x d + b that is a x N and the nearest whole of b x N / d,
    // which 64 bits hold: b < d, and d is at most 1144 x 255 x 4 (the
    // slowest rate's D, the largest frame rate, a stereo unit), so
    // 2 b N + d stays far below 2^64.
    const uint64_t n = l.rate.numerator;
    const uint64_t d = static_cast<uint64_t>(l.rate.denominator) * l.fps * unit_samples(l);
    const uint64_t a = frames / d, b = frames % d;
    return (a * n + (2 * b * n + d) / (2 * d)) * unit_samples(l);
}

uint32_t sound_chunk_samples(const SoundLayout& l, uint64_t frame)
{
    return static_cast<uint32_t>(sound_samples_through(l, frame + 1) - sound_samples_through(l, frame));
}

uint32_t sound_chunk_bytes(const SoundLayout& l, uint64_t frame)
{
    // Two samples a byte in each channel.
    return sound_chunk_samples(l, frame) / 2 * (l.stereo ? 2 : 1);
}
