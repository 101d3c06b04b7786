// SPDX-License-Identifier: GPL-3.0-or-later
// mixput: MIX files back into a copy of the disc image, each at the place
// of the movie it replaces.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "base/version.h"
#include "mixput/options.h"
#include "mixput/put_run.h"

namespace {

// Help and version go to standard output; a full disk or a closed pipe there
// is a failure like any other.
int print_and_exit(const char* text)
{
    fputs(text, stdout);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "mixput: cannot write to standard output: %s\n", strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    PutOptions options;
    std::string why;
    switch (parse_put_options(argc, argv, &options, &why)) {
    case PutParse::help: return print_and_exit(MIXPUT_HELP);
    case PutParse::version: return print_and_exit("mixput (tammix) " TAMMIX_VERSION "\n");
    case PutParse::error: fprintf(stderr, "mixput: %s\n%s", why.c_str(), MIXPUT_USAGE); return 1;
    case PutParse::run: break;
    }
    const int status = put_run(options);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "mixput: cannot write to standard output: %s\n", strerror(errno));
        return 1;
    }
    return status;
}
