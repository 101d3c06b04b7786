// SPDX-License-Identifier: GPL-3.0-or-later
// The host program: host options, then the common entry.
//   tammix [--cdrom=SOURCE] filename CDROM_block_address total_frames [FPS] [Sampling_rate]
//   tammix [--cdrom=SOURCE] --scan [--min-frames=N] [--json | --json-file=FILE]
//   tammix [--cdrom=SOURCE] --convert-all [--min-frames=N] [--force] [--index] [--json | --json-file=FILE]
//   tammix [--cdrom=SOURCE] --tracks
// SOURCE a folder: every disc image beneath it, a folder of its own each
// for --convert-all.
// Options come only before the first positional argument ("--" ends them),
// so that "-1" as FPS or Sampling_rate stays a positional argument.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/decimal.h"
#include "base/version.h"
#include "core/run/entry.h"
#include "find/scan_rules.h"
#include "options/command_line.h"
#include "tammix/argument_notes.h"
#include "tammix/batch/batch_output.h"
#include "tammix/batch/collection.h"
#include "tammix/batch/convert_all.h"
#include "tammix/cdrom_service.h"
#include "tammix/platform/interrupts.h"
#include "tammix/platform/sys_posix.h"
#include "tammix/scan/scan_disc.h"

// The host's own options, shown by --help after the usage lines; a new
// option adds its lines here and its row to HOST_OPTIONS.
static const char* const HOST_OPTION_LINES[] = {
    "  --cdrom=SOURCE  read from SOURCE (also: --cdrom SOURCE): a disc image",
    "                  (.cue, .chd, .ccd, .toc, .nrg, .iso) or a CD-ROM device;",
    "                  default: the first CD-ROM drive; a folder: every disc",
    "                  image beneath it (--scan, --tracks, --convert-all)",
    "  --scan          list where movies plausibly begin on the data tracks,",
    "                  with the command that converts each (no other argument)",
    "  --convert-all   scan, then convert every movie listed into the current",
    "                  folder with the command the scan prints for it; keeps",
    "                  SHA1SUMS and tammix-record.json beside them, so that a",
    "                  rerun verifies them and converts only what is missing",
    "  --force         with --convert-all: write over MIX files that exist",
    "  --index         with --convert-all: each movie's contact sheet (MOVIE1.PNG)",
    "                  and index.html, a page that shows them, in the folder too;",
    "                  a folder of discs always gets them, one page at the top",
    "  --json          with --scan or --convert-all: one JSON object instead",
    "                  (over a folder of discs: one object a line, for each)",
    "  --json-file=FILE  as --json, the JSON written into FILE whole or not at all",
    "  --min-frames=N  with --scan or --convert-all: frames a stream needs to",
    "                  be listed (default 8, at most 32766; also: --min-frames N)",
    "  --tracks        list the tracks as tammix places them: first sector,",
    "                  INDEX 01, last sector, length, file (no other argument)",
    "  -h, --help      show this text",
    "  -V, --version   show the version",
};

// Ties each row of HOST_OPTIONS to its case in take_option. The rows carry these ids themselves,
// so they may stand in another order than the enum.
enum HostOption { CDROM, SCAN, TRACKS, CONVERT_ALL, FORCE, INDEX, JSON, JSON_FILE, MIN_FRAMES };

// The second member names the option's value, nullptr for an option without one; take_option looks
// at value only for the three that name one. The row without a name ends the table and must stay
// last.
static const OptionSpec HOST_OPTIONS[] = {
    {"cdrom", "SOURCE", CDROM},      {"scan", nullptr, SCAN},
    {"tracks", nullptr, TRACKS},     {"convert-all", nullptr, CONVERT_ALL},
    {"force", nullptr, FORCE},       {"json", nullptr, JSON},
    {"min-frames", "N", MIN_FRAMES}, {"json-file", "FILE", JSON_FILE},
    {"index", nullptr, INDEX},       {nullptr, nullptr, 0},
};

// What the options ask for: take_option fills it, option_conflict checks it as a whole, and main
// acts on it. source and json_file are pointers and not copies, so the text they point to must
// outlive the request.
struct HostRequest {
    const char* source = nullptr;
    bool scan = false;
    bool tracks = false;
    bool convert_all = false;
    bool force = false;
    bool json = false;
    const char* json_file = nullptr;
    bool index = false;
    // Kept apart from the number because min_frames starts with a default: --tracks --min-frames=8
    // is refused even though 8 is that default.
    bool min_frames_given = false;
    uint32_t min_frames = SCAN_DEFAULT_MIN_FRAMES;
};

// N of --min-frames=N: a whole number from 1 to the most frames a run takes.
static bool read_min_frames(const char* text, uint32_t* value)
{
    // The reader is given only the upper limit, so 0 is turned away here, and only after the text
    // has been read into *value.
    return read_whole_number(text, SCAN_MAX_MIN_FRAMES, value) && *value >= 1;
}

// Stores one option in the request. An empty answer means it was taken, other text is the message
// for the user. A flag given twice changes nothing; of two sources, the later one stands.
static std::string take_option(HostRequest* request, int id, const char* value)
{
    switch (id) {
    case CDROM:
        // Refused here, so that "--cdrom=" with nothing behind it is not passed on as a path.
        if (value[0] == '\0') {
            return "--cdrom needs a SOURCE";
        }
        request->source = value;
        break;
    case SCAN: request->scan = true; break;
    case TRACKS: request->tracks = true; break;
    case CONVERT_ALL: request->convert_all = true; break;
    case FORCE: request->force = true; break;
    case INDEX: request->index = true; break;
    case JSON: request->json = true; break;
    case JSON_FILE:
        if (value[0] == '\0') {
            return "--json-file needs a FILE";
        }
        // A file for the JSON implies JSON output, so the later checks need to look at json alone.
        request->json = true;
        request->json_file = value;
        break;
    case MIN_FRAMES:
        if (!read_min_frames(value, &request->min_frames)) {
            return "--min-frames needs a whole number from 1 to " + std::to_string(SCAN_MAX_MIN_FRAMES) + ", not '" +
                   value + "'";
        }
        request->min_frames_given = true;
        break;
    }
    return "";
}

// The rules between the options, once all are read.
static const char* option_conflict(const HostRequest& r)
{
    // Each flag counts as 0 or 1: --scan with --tracks adds up to 2 and is refused, while 0 is the
    // plain conversion of one movie.
    if (static_cast<int>(r.scan) + static_cast<int>(r.tracks) + static_cast<int>(r.convert_all) > 1) {
        return "--scan, --convert-all and --tracks go one at a time";
    }
    if (r.min_frames_given && !r.scan && !r.convert_all) {
        return "--min-frames goes with --scan or --convert-all";
    }
    if (r.json && !r.scan && !r.convert_all) {
        // json is set by either option, so json_file tells which one to name; with both given, it
        // is --json-file.
        return r.json_file != nullptr ? "--json-file goes with --scan or --convert-all"
                                      : "--json goes with --scan or --convert-all";
    }
    if (r.force && !r.convert_all) {
        return "--force goes with --convert-all";
    }
    if (r.index && !r.convert_all) {
        return "--index goes with --convert-all";
    }
    return nullptr;
}

static void print_help()
{
    // The common usage lines come first, then what this host adds to them.
    print_usage();
    printf("\nWith the options of this system:\n"
           "  tammix [--cdrom=SOURCE] filename CDROM_block_address total_frames [FPS] [Sampling_rate]\n"
           "  tammix [--cdrom=SOURCE] --scan [--min-frames=N] [--json | --json-file=FILE]\n"
           "  tammix [--cdrom=SOURCE] --convert-all [--min-frames=N] [--force] [--index] [--json | --json-file=FILE]\n"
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

// Started with standard input, output or error closed, the program would
// hand those descriptor numbers to the next files it opens, and the lines
// it prints would land in them (the temporary files among them): each
// closed one is opened on /dev/null first.
static bool open_standard_streams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        // open hands out the lowest free number, and the loop has already filled those below fd,
        // so the new descriptor must be fd itself: with 0 open and 1 closed, it gets 1. The loop
        // has to count upwards for this; any other answer is a failure.
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && open("/dev/null", O_RDWR) != fd) {
            return false;
        }
    }
    return true;
}

int main(int argc, char** argv)
{
    // Ends without a message, since standard error may be the very stream that could not be
    // opened.
    if (!open_standard_streams()) {
        return 1;
    }
    HostRequest request;
    std::vector<const char*> arguments;
    const CommandLineForm form = {"tammix",  "tammix " TAMMIX_VERSION, HOST_OPTIONS, OptionOrder::first, nullptr,
                                  print_help};
    const CommandLineEnd end = read_command_line(
        argc, argv, form, [&](int id, const char* value) { return take_option(&request, id, value); }, &arguments);
    // Nothing is left to run, and the reader has already settled the exit status.
    if (!end.run) {
        return end.status;
    }
    // Checked after the whole command line is read, so the order of the options does not matter:
    // --force may come before --convert-all.
    if (const char* conflict = option_conflict(request)) {
        return usage_error("tammix", conflict).status;
    }
    // The folder is looked for only in these three modes; a conversion of one movie goes on to
    // host_cdrom_select with whatever source it was given.
    if ((request.tracks || request.scan || request.convert_all) && is_collection(request.source)) {
        if (!arguments.empty()) {
            return usage_error("tammix", "a folder of discs takes no other arguments").status;
        }
        // Set before the collection starts, so that a signal finds the handler in place when the
        // first conversion runs. Lists and scans do not set it here.
        if (request.convert_all) {
            interrupts_pass_to_conversions();
        }
        // Passes the function and not a list of files: it looks at the source selected at the time
        // of the call, so its answer follows each change of disc.
        sys_posix_keep_files(host_cdrom_holds_file);
        // option_conflict has let one mode through at most, and the test above needs one, so what
        // is neither tracks nor scan is the conversion.
        const CollectionJob job = request.tracks ? CollectionJob::tracks
                                  : request.scan ? CollectionJob::scan
                                                 : CollectionJob::convert;
        // The file has to be named before the run that produces the JSON.
        if (request.json_file != nullptr) {
            batch_json_into(request.json_file);
        }
        // The status of the run passes through batch_json_close, whose answer is the exit status.
        return batch_json_close(run_collection(
            CollectionRequest{request.source, job, request.min_frames, request.force, request.json, request.index}));
    }
    // Only notes the choice: the source is opened by the first find_drive, so a usage error found
    // below comes before any disc is touched.
    host_cdrom_select(request.source);
    if (request.tracks) {
        if (!arguments.empty()) {
            return usage_error("tammix", "--tracks takes no other arguments").status;
        }
        return list_tracks();
    }
    // The output must never be written over the image being converted.
    sys_posix_keep_files(host_cdrom_holds_file);
    if (request.scan || request.convert_all) {
        if (!arguments.empty()) {
            return usage_error("tammix",
                               std::string(request.scan ? "--scan" : "--convert-all") + " takes no other arguments")
                .status;
        }
        // A scan for people to read has its own path; with --json it goes through run_batch below,
        // with convert_all false.
        if (request.scan && !request.json) {
            return scan_disc(request.source, request.min_frames);
        }
        if (request.json_file != nullptr) {
            batch_json_into(request.json_file);
        }
        return batch_json_close(run_batch(BatchRequest{request.source, request.min_frames, request.convert_all,
                                                       request.force, request.json, request.index}));
    }

    note_argument_readings(arguments);
    // Rebuilds an argument list in main's form without the host options: the program name, the
    // positional arguments, then a null pointer. For MOVIE.MIX 12345 600 that makes five entries.
    std::vector<char*> args;
    args.push_back(argv[0]);
    for (const char* argument : arguments) {
        // The cast only fits the char** that tammix_main takes; the text itself is not copied.
        args.push_back(const_cast<char*>(argument));
    }
    args.push_back(nullptr);
    // Comes before tammix_main, so that the clean-up is in place before the conversion creates its
    // files.
    interrupts_clean_up_run("tammix");
    // The closing null pointer is not counted: five entries give a count of 4. With no arguments
    // the count is 1, and tammix_main decides what to do.
    int status = tammix_main(static_cast<int>(args.size()) - 1, args.data(), host_cdrom_service());
    fflush(stdout);
    return status;
}
