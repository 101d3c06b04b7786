// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/convert_all.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "progress/progress_line.h"
#include "tammix/batch/batch_json.h"
#include "tammix/batch/batch_output.h"
#include "tammix/batch/disc_keeping.h"
#include "tammix/batch/existing_mix.h"
#include "tammix/batch/folder_index.h"
#include "tammix/batch/movie_outcome.h"
#include "tammix/platform/interrupts.h"
#include "tammix/platform/work_lock.h"
#include "tammix/scan/scan_disc.h"
#include "tammix/scan/scan_table.h"

namespace {

bool name_taken(const std::string& file)
{
    struct stat info;
    return lstat(file.c_str(), &info) == 0;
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
    std::string label =
        std::string(request.label) + "movie " + std::to_string(number) + " of " + std::to_string(count) + ": ";
    return convert_movie(request.source, args, label, held);
}

// "mono", "stereo" or "none", as the movie's arguments convert its sound.
std::string sound_of(const Candidate& c, const std::vector<std::string>& args)
{
    return c.first_audio == 0 ? "none" : args.size() > 4 ? "stereo" : "mono";
}

// The record and SHA1SUMS of what this batch converted, for a rerun to
// verify; only where the scan read every sector, so that a rerun never
// takes a partial list for the disc's, and where it found a movie (a disc
// without one is left without a file).
bool keep_batch(const BatchRequest& request, const ScanOutcome& outcome, const std::vector<MovieOutcome>& outcomes)
{
    if (request.source == nullptr || !outcome.unreadable.empty() || outcome.candidates.empty()) {
        return true;
    }
    std::vector<RecordedMovie> movies;
    for (size_t i = 0; i < outcome.candidates.size(); ++i) {
        const Candidate& c = outcome.candidates[i];
        const std::vector<std::string> args = candidate_arguments(c, i + 1);
        RecordedMovie movie;
        std::string why;
        if (!recorded_movie(args, c.frames, sound_of(c, args), outcomes[i], &movie, &why)) {
            progress_line_clear();
            fprintf(stderr, "tammix: no record of the movies kept: %s\n", why.c_str());
            return false;
        }
        movies.push_back(movie);
    }
    return keep_record(request.source, {}, movies);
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
    int rerun_status = 0;
    // The index page is drawn from the scan's facts: --index scans again.
    if (request.convert && !request.force && !request.index && rerun_from_record(request, held, &rerun_status)) {
        return rerun_status;
    }
    if (!request.label.empty()) {
        progress_line_set_label(request.label.c_str());
    }
    ScanOutcome outcome;
    if (!scan_source(request.source, request.min_frames, &outcome)) {
        return batch_finish(batch_put(request.json ? unreadable_json(request.source, request.min_frames)
                                                   : std::string(SCAN_UNREADABLE_LINE)),
                            1);
    }
    // A movie may begin in a sector that could not be read.
    int status = outcome.unreadable.empty() ? 0 : 1;
    if (!request.convert) {
        return batch_finish(batch_put_json(scan_json(outcome, nullptr)), status);
    }
    // The scan has ended before anything is written: its table first.
    bool written = request.json || batch_put(scan_table(outcome));
    const size_t count = outcome.candidates.size();
    std::vector<MovieOutcome> outcomes;
    if (count == 0) {
        if (!keep_batch(request, outcome, outcomes)) {
            status = 1;
        }
        if (request.json) {
            return batch_finish(batch_put_json(scan_json(outcome, &outcomes)), status);
        }
        return batch_finish(batch_put("\nNo movie to convert: no file was written.\n") && written, status);
    }
    if (!request.json) {
        written = batch_put("\n") && written;
    }
    for (size_t i = 0; i < count; ++i) {
        const Candidate& c = outcome.candidates[i];
        outcomes.push_back(convert_one(request, c, i + 1, count, held));
        if (outcomes.back().result != MovieOutcome::COMPLETED) {
            status = 1;
        }
        if (!request.json) {
            written = batch_put(movie_line(candidate_arguments(c, i + 1), outcomes.back())) && written;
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
    if (!keep_batch(request, outcome, outcomes)) {
        status = 1;
    }
    std::string index_why;
    if (request.index && !write_folder_index(outcome, outcomes, index_why)) {
        progress_line_clear();
        fprintf(stderr, "tammix: --index: %s\n", index_why.c_str());
        status = 1;
    }
    if (request.json) {
        written = batch_put_json(scan_json(outcome, &outcomes)) && written;
    } else {
        written = batch_put(batch_summary(outcomes, outcome.unreadable.size(), false)) && written;
    }
    return batch_finish(written, status);
}
