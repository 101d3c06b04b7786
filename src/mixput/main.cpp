// SPDX-License-Identifier: GPL-3.0-or-later
// mixput: MIX files back into a copy of the disc image, each at the place
// of the movie it replaces.
#include "mixput/options.h"
#include "mixput/put_run.h"
#include "options/command_line.h"

int main(int argc, char** argv)
{
    PutOptions options;
    const CommandLineEnd end = read_put_options(argc, argv, &options);
    if (!end.run) {
        return end.status;
    }
    const int status = put_run(options);
    return finish_standard_output("mixput") ? status : 1;
}
