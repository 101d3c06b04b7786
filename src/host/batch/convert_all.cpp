// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/batch/convert_all.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/batch/batch_json.h"
#include "host/batch/existing_mix.h"
#include "host/batch/folder_index.h"
#include "host/batch/movie_outcome.h"
#include "host/batch/movie_run.h"
#include "host/platform/interrupts.h"
#include "host/platform/work_lock.h"
#include "host/scan/scan_disc.h"
#include "host/scan/scan_table.h"
#include "progress/progress_line.h"

namespace {

// Text goes out at once, so that it stands in order with the runs' lines
// on standard error and is not in the buffer when a run is forked.
bool put(const std::string& text)
{
    progress_line_clear();
    fputs(text.c_str(), stdout);
    return fflush(stdout) == 0 && !ferror(stdout);
}

int finish(bool written, int status)
{
    if (!written) {
        fprintf(stderr, "tammix: cannot write to standard output: %s\n", strerror(errno));
        return 1;
    }
    return status;
}

bool name_taken(const std::string& file)
{
    struct stat info;
    return lstat(file.c_str(), &info) == 0;
}

// "MOVIE2.MIX (block 513, 15 frames): Completed."
std::string movie_line(const std::vector<std::string>& args, const MovieOutcome& o)
{
    return args[0] + " (block " + args[1] + ", " + args[2] + (args[2] == "1" ? " frame" : " frames") + "): " + o.line +
           "\n";
}

MovieOutcome convert_one(const BatchRequest& request, const Candidate& c, size_t number, size_t count, bool held)
{
    std::vector<std::string> args = candidate_arguments(c, number);
    if (!request.force && name_taken(args[0])) {
        // A MIX file cut short (a full disk, an interrupt) is not taken for
        // a finished one.
        const std::string broken = why_not_a_mix(args[0]);
        if (!broken.empty()) {
            return MovieOutcome{
                MovieOutcome::SKIPPED,
                "skipped: the file exists but is not a valid MIX file (" + broken + "); --force writes it again.", -1};
        }
        return MovieOutcome{MovieOutcome::SKIPPED, "skipped: the file exists (--force writes over it).", -1};
    }
    if (!held) {
        return MovieOutcome{MovieOutcome::FAILED, "not converted: the working files are in use.", -1};
    }
    std::string label = "movie " + std::to_string(number) + " of " + std::to_string(count) + ": ";
    MovieRun run = run_movie(request.source, args, label);
    bool completed = run.exited && run.status == 0;
    return MovieOutcome{completed ? MovieOutcome::COMPLETED : MovieOutcome::FAILED, run.last_line,
                        run.exited ? run.status : -1};
}

std::string summary(const std::vector<MovieOutcome>& outcomes, size_t unreadable)
{
    size_t counts[3] = {0, 0, 0};
    for (const MovieOutcome& o : outcomes) {
        ++counts[o.result];
    }
    return std::to_string(counts[MovieOutcome::COMPLETED]) + " of " + std::to_string(outcomes.size()) +
           (outcomes.size() == 1 ? " movie" : " movies") + " converted, " +
           std::to_string(counts[MovieOutcome::FAILED]) + " failed, " + std::to_string(counts[MovieOutcome::SKIPPED]) +
           " skipped" +
           (unreadable == 0 ? ".\n"
                            : "; " + std::to_string(unreadable) + (unreadable == 1 ? " sector" : " sectors") +
                                  " of the data could not be read.\n");
}

}  // namespace

int run_batch(const BatchRequest& request)
{
    // The working files are held for the whole batch, from before the scan
    // (a batch that cannot have them is refused at once, as a run is) to
    // the end of the last conversion. The conversions run in forked
    // children, which the parent's hold covers.
    const bool held = !request.convert || work_lock_hold_for_run();
    if (request.convert) {
        interrupts_pass_to_conversions();
    }
    ScanOutcome outcome;
    if (!scan_source(request.source, request.min_frames, &outcome)) {
        return finish(
            put(request.json ? unreadable_json(request.source, request.min_frames) : std::string(SCAN_UNREADABLE_LINE)),
            1);
    }
    // A movie may begin in a sector that could not be read.
    int status = outcome.unreadable.empty() ? 0 : 1;
    if (!request.convert) {
        return finish(put(scan_json(outcome, nullptr)), status);
    }
    // The scan has ended before anything is written: its table first.
    bool written = request.json || put(scan_table(outcome));
    const size_t count = outcome.candidates.size();
    std::vector<MovieOutcome> outcomes;
    if (count == 0) {
        if (request.json) {
            return finish(put(scan_json(outcome, &outcomes)), status);
        }
        return finish(put("\nNo movie to convert: no file was written.\n") && written, status);
    }
    if (!request.json) {
        written = put("\n") && written;
    }
    for (size_t i = 0; i < count; ++i) {
        const Candidate& c = outcome.candidates[i];
        outcomes.push_back(convert_one(request, c, i + 1, count, held));
        if (outcomes.back().result != MovieOutcome::COMPLETED) {
            status = 1;
        }
        if (!request.json) {
            written = put(movie_line(candidate_arguments(c, i + 1), outcomes.back())) && written;
        }
        // Interrupted: the conversion passed the signal to has ended, and
        // the batch ends of the same signal, the movies after it not begun.
        if (const int signal = interrupts_received()) {
            progress_line_clear();
            fprintf(stderr, "tammix: --convert-all interrupted by %s during movie %zu of %zu; no later one was begun\n",
                    interrupts_signal_name(signal), i + 1, count);
            interrupts_end_by(signal);
        }
    }
    std::string index_why;
    if (request.index && !write_folder_index(outcome, outcomes, index_why)) {
        progress_line_clear();
        fprintf(stderr, "tammix: --index: %s\n", index_why.c_str());
        status = 1;
    }
    if (request.json) {
        written = put(scan_json(outcome, &outcomes)) && written;
    } else {
        written = put(summary(outcomes, outcome.unreadable.size())) && written;
    }
    return finish(written, status);
}
