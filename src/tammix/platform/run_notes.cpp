// SPDX-License-Identifier: GPL-3.0-or-later
// The core's notes for the user, each one line on standard error, so that
// standard output keeps exactly the run's own lines.
#include <stdio.h>

#include "base/sys.h"
#include "mix/mix_format.h"
#include "progress/progress_line.h"

// Each note here is one line on standard error, printed in two pieces of which only the second
// ends it, and the progress line is cleared first so that the two do not mix.
void sys_note_pace(uint32_t frames, uint32_t audio_bytes, uint8_t sound_mode, uint8_t fps, uint32_t matching_fps)
{
    const bool stereo = sound_mode_is_stereo(sound_mode);
    const char* channels = stereo ? "stereo" : "mono";
    const unsigned rate = static_cast<unsigned>(sound_chip_rate_hz(sound_mode));
    // Samples per channel: a byte holds two, which stereo splits between its channels. At 18900
    // Hz, 18900 bytes last 1.00 s in stereo and 2.00 s in mono.
    const double samples = stereo ? audio_bytes : 2.0 * audio_bytes;
    char pictures[48] = "no length";
    // At 0 the division is skipped and the text stays "no length"; 150 frames at FPS 15 give
    // "10.00 s".
    if (fps != 0) {
        snprintf(pictures, sizeof pictures, "%.2f s", static_cast<double>(frames) / fps);
    }
    progress_line_clear();
    fprintf(stderr, "tammix: at FPS %u the pictures last %s and the %s sound (%u Hz, code %u) %.2f s: ",
            static_cast<unsigned>(fps), pictures, channels, rate, static_cast<unsigned>(sound_mode), samples / rate);
    // Here 0 is no rate but the answer that none fits.
    if (matching_fps != 0) {
        fprintf(stderr, "for %s sound give FPS %u\n", channels, static_cast<unsigned>(matching_fps));
    } else {
        fprintf(stderr, "no FPS from 1 to 255 makes them agree for %s sound\n", channels);
    }
}

void sys_note_no_video(uint32_t first, uint32_t count, uint32_t frames)
{
    progress_line_clear();
    // When no frame has video, the position is left out; a movie of one frame reads "the 1 frame
    // holds no video".
    if (count == frames) {
        fprintf(stderr, "tammix: %s %u %s no video", count == 1 ? "the" : "all", static_cast<unsigned>(count),
                count == 1 ? "frame holds" : "frames hold");
    } else {
        fprintf(stderr, "tammix: the last %u of %u frames, from frame %u on, %s no video", static_cast<unsigned>(count),
                static_cast<unsigned>(frames), static_cast<unsigned>(first), count == 1 ? "holds" : "hold");
    }
    fprintf(stderr, " (0 bytes): CDROM_block_address or total_frames may miss the movie; "
                    "tammix --scan finds where movies begin and how long they are\n");
}
