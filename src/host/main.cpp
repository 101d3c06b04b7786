// SPDX-License-Identifier: GPL-3.0-or-later
// The host program: host options, then the common entry.
//   tammix [--cdrom=SOURCE] filename CDROM_block_address total_frames [FPS] [Sampling_rate]
//   tammix [--cdrom=SOURCE] --scan [--min-frames=N] [--json]
//   tammix [--cdrom=SOURCE] --convert-all [--min-frames=N] [--force] [--json]
//   tammix [--cdrom=SOURCE] --tracks
// Options come only before the first positional argument ("--" ends them),
// so that "-1" as FPS or Sampling_rate stays a positional argument.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "base/decimal.h"
#include "base/version.h"
#include "core/run/entry.h"
#include "host/batch/convert_all.h"
#include "host/cdrom_service.h"
#include "host/platform/interrupts.h"
#include "host/platform/sys_posix.h"
#include "host/scan/scan_disc.h"
#include "host/scan/scan_rules.h"

// The host's own options, shown by --help after the usage lines; a new
// option adds its lines here.
static const char* const HOST_OPTION_LINES[] = {
    "  --cdrom=SOURCE  read from SOURCE (also: --cdrom SOURCE): a disc image",
    "                  (.cue, .chd, .ccd, .toc, .nrg, .iso) or a CD-ROM device;",
    "                  default: the first CD-ROM drive",
    "  --scan          list where movies plausibly begin on the data tracks,",
    "                  with the command that converts each (no other argument)",
    "  --convert-all   scan, then convert every movie listed into the current",
    "                  folder with the command the scan prints for it",
    "  --force         with --convert-all: write over MIX files that exist",
    "  --json          with --scan or --convert-all: one JSON object instead",
    "  --min-frames=N  with --scan or --convert-all: frames a stream needs to",
    "                  be listed (default 8, at most 32766)",
    "  --tracks        list the tracks as tammix places them: first sector,",
    "                  INDEX 01, last sector, length, file (no other argument)",
    "  --help          show this text",
    "  --version       show the version",
};

// N of --min-frames=N: a whole number from 1 to the most frames a run takes.
static bool read_min_frames(const char* text, uint32_t* value)
{
    return read_whole_number(text, SCAN_MAX_MIN_FRAMES, value) && *value >= 1;
}

static void print_help()
{
    print_usage();
    printf("\nWith the options of this system:\n"
           "  tammix [--cdrom=SOURCE] filename CDROM_block_address total_frames [FPS] [Sampling_rate]\n"
           "  tammix [--cdrom=SOURCE] --scan [--min-frames=N] [--json]\n"
           "  tammix [--cdrom=SOURCE] --convert-all [--min-frames=N] [--force] [--json]\n"
           "  tammix [--cdrom=SOURCE] --tracks\n"
           "\nOptions (before the first argument; \"--\" ends them):\n");
    for (const char* line : HOST_OPTION_LINES) {
        printf("%s\n", line);
    }
    printf("\nExamples:\n"
           "  tammix --cdrom=game.cue MOVIE.MIX 12345 600\n"
           "  tammix --cdrom=/dev/cdrom MOVIE.MIX 12345 600 15 11\n"
           "  tammix --cdrom=game.cue --scan\n"
           "  tammix --cdrom=game.cue --convert-all\n"
           "  tammix --cdrom=game.chd --tracks\n"
           "\nWhen standard error is a terminal, a progress line is shown there.\n"
           "See also: man tammix\n");
}

// --help and --version succeed only if their text could be written.
static int finish_text_output()
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "tammix: cannot write to standard output: %s\n", strerror(errno));
        return 1;
    }
    return 0;
}

// Started with standard input, output or error closed, the program would
// hand those descriptor numbers to the next files it opens, and the lines
// it prints would land in them (the temporary files among them): each
// closed one is opened on /dev/null first.
static bool open_standard_streams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDWR) != fd) {
            return false;
        }
    }
    return true;
}

int main(int argc, char** argv)
{
    if (!open_standard_streams()) {
        return 1;
    }
    const char* source = nullptr;
    bool scan = false;
    bool tracks = false;
    bool convert_all = false;
    bool force = false;
    bool json = false;
    bool min_frames_given = false;
    uint32_t min_frames = SCAN_DEFAULT_MIN_FRAMES;
    int first = 1;
    while (first < argc && strncmp(argv[first], "--", 2) == 0) {
        const char* option = argv[first];
        if (strcmp(option, "--") == 0) {
            ++first;
            break;
        }
        if (strcmp(option, "--help") == 0) {
            print_help();
            return finish_text_output();
        }
        if (strcmp(option, "--version") == 0) {
            printf("tammix %s\n", TAMMIX_VERSION);
            return finish_text_output();
        }
        if (strncmp(option, "--cdrom=", 8) == 0) {
            source = option + 8;
        } else if (strcmp(option, "--cdrom") == 0 && first + 1 < argc) {
            source = argv[++first];
        } else if (strcmp(option, "--cdrom") == 0) {
            fprintf(stderr, "tammix: --cdrom needs a SOURCE\n");
            return 1;
        } else if (strcmp(option, "--scan") == 0) {
            scan = true;
        } else if (strcmp(option, "--tracks") == 0) {
            tracks = true;
        } else if (strcmp(option, "--convert-all") == 0) {
            convert_all = true;
        } else if (strcmp(option, "--force") == 0) {
            force = true;
        } else if (strcmp(option, "--json") == 0) {
            json = true;
        } else if (strncmp(option, "--min-frames=", 13) == 0) {
            if (!read_min_frames(option + 13, &min_frames)) {
                fprintf(stderr, "tammix: --min-frames needs a whole number from 1 to %u\n",
                        static_cast<unsigned>(SCAN_MAX_MIN_FRAMES));
                return 1;
            }
            min_frames_given = true;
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
    if (static_cast<int>(scan) + static_cast<int>(tracks) + static_cast<int>(convert_all) > 1) {
        fprintf(stderr, "tammix: --scan, --convert-all and --tracks go one at a time\n");
        return 1;
    }
    if (min_frames_given && !scan && !convert_all) {
        fprintf(stderr, "tammix: --min-frames goes with --scan or --convert-all\n");
        return 1;
    }
    if (json && !scan && !convert_all) {
        fprintf(stderr, "tammix: --json goes with --scan or --convert-all\n");
        return 1;
    }
    if (force && !convert_all) {
        fprintf(stderr, "tammix: --force goes with --convert-all\n");
        return 1;
    }
    host_cdrom_select(source);
    if (tracks) {
        if (first < argc) {
            fprintf(stderr, "tammix: --tracks takes no other arguments (try --help)\n");
            return 1;
        }
        return list_tracks();
    }
    // The output must never be written over the image being converted.
    sys_posix_keep_files(host_cdrom_holds_file);
    if (scan || convert_all) {
        if (first < argc) {
            fprintf(stderr, "tammix: %s takes no other arguments (try --help)\n", scan ? "--scan" : "--convert-all");
            return 1;
        }
        if (scan && !json) {
            return scan_disc(source, min_frames);
        }
        return run_batch(BatchRequest{source, min_frames, convert_all, force, json});
    }

    std::vector<char*> args;
    args.push_back(argv[0]);
    for (int i = first; i < argc; ++i) {
        args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    interrupts_clean_up_run("tammix");
    int status = tammix_main(static_cast<int>(args.size()) - 1, args.data());
    fflush(stdout);
    return status;
}
