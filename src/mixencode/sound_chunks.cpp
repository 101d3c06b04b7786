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
    // frames x rate / fps samples, to the nearest unit (halves up).
    const uint64_t d = static_cast<uint64_t>(l.rate.denominator) * l.fps * unit_samples(l);
    const unsigned __int128 twice = static_cast<unsigned __int128>(2) * frames * l.rate.numerator + d;
    return static_cast<uint64_t>(twice / (2 * d)) * unit_samples(l);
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
