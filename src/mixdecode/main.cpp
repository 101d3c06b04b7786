// SPDX-License-Identifier: GPL-3.0-or-later
// mixdecode: turns a MIX file into YUV4MPEG2 video, WAV sound, PNG frames
// and a PNG contact sheet.
#include "mixdecode/decode_run.h"
#include "mixdecode/options.h"

int main(int argc, char** argv)
{
    Options options;
    const CommandLineEnd end = read_options(argc, argv, options);
    if (!end.run) {
        return end.status;
    }
    return decode_run(options);
}
