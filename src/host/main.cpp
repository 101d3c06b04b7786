// The host program: host options, then the common entry.
//   tammix [--cdrom=SOURCE] filename CDROM_block_address total_frames [FPS] [Sampling_rate]
// Options come only before the first positional argument ("--" ends them),
// so that "-1" as FPS or Sampling_rate stays a positional argument.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "host/cdrom/host_cdrom.h"
#include "run/entry.h"

#ifndef TAMMIX_VERSION
#define TAMMIX_VERSION "unknown"
#endif

static void print_help()
{
    print_usage();
    printf("\nOptions (before the first argument):\n"
           "  --cdrom=SOURCE  read from SOURCE: a disc image (.cue, .toc, .nrg, .iso)\n"
           "                  or a CD-ROM device; default: the first CD-ROM drive\n"
           "  --help          show this text\n"
           "  --version       show the version\n"
           "\nExample:\n"
           "  tammix --cdrom=game.cue MOVIE.MIX 12345 600\n");
}

int main(int argc, char** argv)
{
    const char* source = nullptr;
    int first = 1;
    while (first < argc && strncmp(argv[first], "--", 2) == 0) {
        const char* option = argv[first];
        if (strcmp(option, "--") == 0) {
            ++first;
            break;
        }
        if (strcmp(option, "--help") == 0) {
            print_help();
            return 0;
        }
        if (strcmp(option, "--version") == 0) {
            printf("tammix %s\n", TAMMIX_VERSION);
            return 0;
        }
        if (strncmp(option, "--cdrom=", 8) == 0) {
            source = option + 8;
        } else if (strcmp(option, "--cdrom") == 0 && first + 1 < argc) {
            source = argv[++first];
        } else if (strcmp(option, "--cdrom") == 0) {
            fprintf(stderr, "tammix: --cdrom needs a SOURCE\n");
            return 1;
        } else {
            fprintf(stderr, "tammix: unknown option '%s' (try --help)\n", option);
            return 1;
        }
        ++first;
    }
    if (source != nullptr && source[0] == '\0') {
        fprintf(stderr, "tammix: --cdrom needs a SOURCE\n");
        return 1;
    }
    host_cdrom_select(source);

    std::vector<char*> args;
    args.push_back(argv[0]);
    for (int i = first; i < argc; ++i) {
        args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    int status = tammix_main(static_cast<int>(args.size()) - 1, args.data());
    fflush(stdout);
    return status;
}
