// SPDX-License-Identifier: GPL-3.0-or-later
// mixencode: pictures and sound into a MIX file of RAINBOW pictures and
// ADPCM sound, within the bytes and the pace of the movie it replaces.
#include "mixencode/encode_run.h"
#include "mixencode/options.h"

int main(int argc, char** argv)
{
    Options options;
    const CommandLineEnd end = read_options(argc, argv, options);
    if (!end.run) {
        return end.status;
    }
    return encode_run(options);
}
