// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/picture_steps.h"

bool picture_steps_open(PictureSteps& st, uint64_t count, const std::string& subtitles, int strips, unsigned fps,
                        std::string& why)
{
    st.fit.count = count;
    if (subtitles.empty())
        return true;
    st.subtitled = true;
    return subtitle_open(st.subtitles, subtitles, strips, fps, why);
}

int picture_steps_next(PictureSteps& st, PictureSource& in, Picture& p, std::string& why)
{
    for (;;) {
        const int got = picture_source_next(in, p, why);
        if (got < 0)
            return -1;
        const int turn = fit_turn(st.fit, got, p);
        if (turn == 0 && got == 1)
            continue;  // after the count: read on only to count what is left out
        if (turn == 0)
            return 0;
        if (st.subtitled && !subtitle_draw(st.subtitles, p, st.fit.given - 1, why))
            return -1;
        return 1;
    }
}

void picture_steps_close(PictureSteps& st)
{
    if (st.subtitled)
        subtitle_close(st.subtitles);
    st.subtitled = false;
}
