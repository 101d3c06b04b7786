// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixdecode/y4m_writer.h"

#include "codec/pixel_ratio.h"

bool y4m_write_header(FILE* out, int height, unsigned fps)
{
    // Y4M has no standard range field; XCOLORRANGE is the extension that
    // the tools which know one read.
    return fprintf(out, "YUV4MPEG2 W%d H%d F%u:1 Ip A%d:%d C420jpeg XCOLORRANGE=FULL\n", PICTURE_WIDTH, height, fps,
                   PIXEL_ASPECT_WIDTH, PIXEL_ASPECT_HEIGHT) > 0;
}

bool y4m_write_frame(FILE* out, const Picture& p)
{
    return fputs("FRAME\n", out) >= 0 && fwrite(p.y.data(), 1, p.y.size(), out) == p.y.size() &&
           fwrite(p.u.data(), 1, p.u.size(), out) == p.u.size() && fwrite(p.v.data(), 1, p.v.size(), out) == p.v.size();
}
