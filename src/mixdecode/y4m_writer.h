// SPDX-License-Identifier: GPL-3.0-or-later
// YUV4MPEG2: a header line, then "FRAME" and the three planes of each
// picture. The chip's Y, U and V go out unchanged: full range, chroma
// centred in each 2 x 2 cell (C420jpeg).
#pragma once

#include <stdio.h>

#include "codec/picture.h"

bool y4m_write_header(FILE* out, int height, unsigned fps);
bool y4m_write_frame(FILE* out, const Picture& picture);
