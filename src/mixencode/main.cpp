// SPDX-License-Identifier: GPL-3.0-or-later
// mixencode: pictures and sound into a MIX file of RAINBOW pictures and
// ADPCM sound, within the bytes and the pace of the movie it replaces.
#include <stdio.h>

#include <string>

#include "base/version.h"
#include "mixencode/encode_run.h"
#include "mixencode/options.h"

int main(int argc, char** argv)
{
    Options options;
    std::string why;
    switch (parse_options(argc, argv, options, why)) {
    case ParseOutcome::help: fputs(MIXENCODE_HELP, stdout); return fflush(stdout) == 0 ? 0 : 1;
    case ParseOutcome::version:
        fputs("mixencode (tammix) " TAMMIX_VERSION "\n", stdout);
        return fflush(stdout) == 0 ? 0 : 1;
    case ParseOutcome::error: fprintf(stderr, "mixencode: %s\n%s", why.c_str(), MIXENCODE_USAGE); return 1;
    case ParseOutcome::run: break;
    }
    return encode_run(options);
}
