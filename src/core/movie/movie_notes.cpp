// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/movie/movie_notes.h"

#include "base/sys.h"
#include "core/movie/pace.h"
#include "mix/mix_format.h"

void note_pace(uint32_t frames, uint8_t sound_mode, uint8_t fps)
{
    const bool stereo = sound_mode_is_stereo(sound_mode);
    uint32_t audio_bytes = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        audio_bytes += mix_audio_bytes(sys_table_get(AUDIO_SIZE_TABLE, i), stereo);
    }
    if (!pace_disagrees(frames, audio_bytes, sound_mode, fps)) {
        return;
    }
    uint32_t matching = pace_matching_fps(frames, audio_bytes, sound_mode);
    if (matching > 255) {
        matching = 0;
    }
    // A whole rate cannot always meet a long movie within a frame; the
    // nearest one is then the rate given, and there is nothing to mend.
    if (matching != fps) {
        sys_note_pace(frames, audio_bytes, sound_mode, fps, matching);
    }
}

void note_frames_without_video(uint32_t frames)
{
    uint32_t first = frames;
    while (first > 0 && sys_table_get(VIDEO_SIZE_TABLE, first - 1) == 0) {
        --first;
    }
    if (first < frames) {
        sys_note_no_video(first + 1, frames - first, frames);
    }
}
