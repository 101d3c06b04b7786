// SPDX-License-Identifier: GPL-3.0-or-later
#include "mix/movie_lengths.h"

#include <cinttypes>
#include <cstdio>

namespace mix {
namespace {

// Products of counts from a file, which 64 bits may not hold.
__extension__ typedef unsigned __int128 Wide;

}  // namespace

std::string format_seconds(std::uint64_t count, std::uint64_t per_second)
{
    if (per_second == 0) {
        return "";
    }
    // Hundredths of a second, rounded half up, without floating point.
    const std::uint64_t hundredths =
        static_cast<std::uint64_t>((Wide{count} * 200 + per_second) / (2 * Wide{per_second}));
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64 ".%02" PRIu64, hundredths / 100, hundredths % 100);
    return text;
}

std::uint64_t sound_sample_frames(std::uint64_t sound_bytes, bool stereo)
{
    return stereo ? sound_bytes : 2 * sound_bytes;
}

LengthCheck compare_lengths(std::uint64_t frames, unsigned fps, std::uint64_t sample_frames, std::uint32_t rate_hz)
{
    // frames / fps and sample_frames / rate, both times fps * rate: whole
    // numbers, compared with one frame's time, which is rate.
    const Wide pictures = Wide{frames} * rate_hz;
    const Wide sound = Wide{sample_frames} * fps;
    const Wide gap = pictures > sound ? pictures - sound : sound - pictures;
    LengthCheck check;
    check.differ = gap > rate_hz;
    check.sound_longer = sound > pictures;
    check.gap_seconds =
        format_seconds(gap > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(gap), std::uint64_t{fps} * rate_hz);
    if (sample_frames > 0) {
        const Wide best = (2 * Wide{frames} * rate_hz + sample_frames) / (2 * Wide{sample_frames});
        check.agreeing_fps = best >= 1 && best <= 255 ? static_cast<unsigned>(best) : 0;
    }
    return check;
}

}  // namespace mix
