// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/movie/pace.h"

#include "mix/mix_format.h"

// Mono sound holds two samples a byte, stereo one sample pair a byte.
static uint32_t samples_of(uint32_t audio_bytes, uint8_t sound_mode)
{
    return sound_mode_is_stereo(sound_mode) ? audio_bytes : 2u * audio_bytes;
}

uint32_t pace_matching_fps(uint32_t frames, uint32_t audio_bytes, uint8_t sound_mode)
{
    const uint32_t rate = sound_chip_rate_hz(sound_mode);
    const uint32_t samples = samples_of(audio_bytes, sound_mode);
    if (rate == 0 || samples == 0) {
        return 0;
    }
    const uint32_t ticks = frames * rate;
    const uint32_t remainder = ticks % samples;
    return ticks / samples + (remainder >= samples - remainder ? 1u : 0u);
}

bool pace_disagrees(uint32_t frames, uint32_t audio_bytes, uint8_t sound_mode, uint32_t fps)
{
    const uint32_t rate = sound_chip_rate_hz(sound_mode);
    const uint32_t samples = samples_of(audio_bytes, sound_mode);
    if (rate == 0 || samples == 0) {
        return false;
    }
    if (fps == 0) {
        return true;
    }
    // |frames / fps - samples / rate| > 1 / fps, times fps x rate:
    // samples x fps beyond (frames + 1) x rate or below (frames - 1) x rate,
    // each side divided by fps so that nothing overflows.
    if (samples > (frames + 1) * rate / fps) {
        return true;
    }
    return frames > 1 && samples <= ((frames - 1) * rate - 1) / fps;
}
