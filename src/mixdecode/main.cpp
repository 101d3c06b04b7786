// SPDX-License-Identifier: GPL-3.0-or-later
// mixdecode: turns a MIX file into YUV4MPEG2 video, WAV sound, PNG frames
// and a PNG contact sheet.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "base/version.h"
#include "mixdecode/decode_run.h"
#include "mixdecode/options.h"

namespace {

// Help and version go to standard output; a full disk or a closed pipe there
// is a failure like any other.
int print_and_exit(const char* text)
{
    fputs(text, stdout);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "mixdecode: cannot write to standard output: %s\n", strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string why;
    switch (parse_options(argc, argv, options, why)) {
    case ParseOutcome::help: return print_and_exit(MIXDECODE_HELP);
    case ParseOutcome::version: return print_and_exit("mixdecode (tammix) " TAMMIX_VERSION "\n");
    case ParseOutcome::error: fprintf(stderr, "mixdecode: %s\n%s", why.c_str(), MIXDECODE_USAGE); return 1;
    case ParseOutcome::run: break;
    }
    return decode_run(options);
}
