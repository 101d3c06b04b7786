// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/convert_all.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "index/index_page.h"
#include "progress/progress_line.h"
#include "tammix/batch/batch_json.h"
#include "tammix/batch/batch_output.h"
#include "tammix/batch/disc_keeping.h"
#include "tammix/batch/disc_page.h"
#include "tammix/batch/existing_mix.h"
#include "tammix/batch/movie_outcome.h"
#include "tammix/platform/interrupts.h"
#include "tammix/platform/work_lock.h"
#include "tammix/scan/scan_disc.h"
#include "tammix/scan/scan_table.h"

namespace {

// The earlier record's entry of the movie these arguments convert.
const RecordedMovie* earlier_entry(const DiscRecord& earlier, const std::vector<std::string>& args)
{
    for (const RecordedMovie& m : earlier.movies) {
        if (m.arguments == args) {
            return &m;
        }
    }
    return nullptr;
}

MovieOutcome convert_one(const BatchRequest& request, const Candidate& c, size_t number, size_t count, bool held,
                         const DiscRecord& earlier)
{
    std::vector<std::string> args = candidate_arguments(c, number);
    // Converted before by the same command, from the same source: there as
    // recorded, or this program's own file to write again.
    const RecordedMovie* entry = request.force ? nullptr : earlier_entry(earlier, args);
    if (entry != nullptr && matches_record(*entry)) {
        return MovieOutcome{MovieOutcome::VERIFIED, "already there: its SHA-1 is the one recorded.", -1};
    }
    const bool ours = entry != nullptr && entry->mix_size >= 0;
    if (!request.force && !ours && name_taken(args[0])) {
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

// The record and SHA1SUMS of what this batch listed and converted, for a
// rerun to verify, with the sectors the scan could not read; only where
// the source is an image and the scan found a movie (a disc without one
// is left without a file). The page's part of the disc, where asked for,
// is drawn from the same record.
bool keep_batch(const BatchRequest& request, const ScanOutcome& outcome, const std::vector<MovieOutcome>& outcomes,
                const DiscRecord& earlier)
{
    DiscRecord record;
    record.unreadable = sector_runs(outcome.unreadable);
    for (size_t i = 0; i < outcome.candidates.size(); ++i) {
        const Candidate& c = outcome.candidates[i];
        const std::vector<std::string> args = candidate_arguments(c, i + 1);
        const RecordedMovie* entry = earlier_entry(earlier, args);
        RecordedMovie movie;
        std::string why;
        if (outcomes[i].result == MovieOutcome::VERIFIED && entry != nullptr) {
            movie = *entry;
        } else if (!recorded_movie(args, c.frames, sound_of(c, args), outcomes[i], &movie, &why)) {
            batch_say("no record of the movies kept: " + why);
            return false;
        }
        movie.scan_frames = c.frames;
        movie.channels_guessed = c.stereo_fit;
        record.movies.push_back(movie);
    }
    return keep_disc(request, earlier.files, &record, outcomes,
                     request.source != nullptr && !outcome.candidates.empty());
}

// Another process holds the disc's folder: in a collection that ends this
// disc alone, where a single run ends (work_lock.h).
bool folder_in_use(const BatchRequest& request)
{
    int error = 0;
    const char* call = "";
    if (work_lock_take(&error, &call) != WORK_LOCK_IN_USE) {
        return false;
    }
    batch_say(std::string(request.source) +
              ": not done: another run holds its folder for its working files DCT_DATA.TMP and ADPCMDAT.TMP; the "
              "other discs go on");
    if (request.page != nullptr) {
        request.page->disc.warnings.push_back("not done: another run held its folder");
    }
    return true;
}

int batch_disc(const BatchRequest& request)
{
    if (request.convert && request.in_collection && folder_in_use(request)) {
        return batch_finish(request.json ? batch_put_json(folder_in_use_json(request.source, request.min_frames))
                                         : batch_put("Not done: " WORK_LOCK_IN_USE_LINE "\n"),
                            1);
    }
    // The working files are held for the whole batch, from before the scan
    // (a batch that cannot have them is refused at once, as a run is) to
    // the end of the last conversion. The conversions run in forked
    // children, which the parent's hold covers.
    const bool held = !request.convert || work_lock_hold_for_run();
    if (request.convert) {
        interrupts_pass_to_conversions();
    }
    int rerun_status = 0;
    DiscRecord earlier;
    if (request.convert && !request.force) {
        switch (rerun_from_record(request, held, &rerun_status, &earlier)) {
        case RERUN_DONE: return rerun_status;
        case RERUN_SCAN_AGAIN:
            batch_say(std::string(request.source) + ": its movies here were listed by another scan (" +
                      (earlier.scan_known ? "--min-frames=" + std::to_string(earlier.min_frames)
                                          : std::string("its record does not say which")) +
                      "): the disc is scanned again");
            break;
        case RERUN_NONE: break;
        }
    }
    if (!request.label.empty()) {
        progress_line_set_label(request.label.c_str());
    }
    ScanOutcome outcome;
    if (!scan_source(request.source, request.min_frames, &outcome)) {
        // A page of one disc is not written over with one that knows
        // nothing of its movies.
        if (request.page != nullptr) {
            request.page->disc.warnings.push_back("the source cannot be read");
            request.page->whole = false;
        }
        return batch_finish(batch_put(request.json ? unreadable_json(request.source, request.min_frames)
                                                   : std::string(SCAN_UNREADABLE_LINE)),
                            1);
    }
    if (!request.convert) {
        // The scan's answer is its list, which may lack a movie that
        // begins in a sector it could not read.
        return batch_finish(batch_put_json(scan_json(outcome, nullptr)), outcome.unreadable.empty() ? 0 : 1);
    }
    // A sector that no movie met is named, and costs nothing: a movie it
    // lies in fails on its own.
    int status = 0;
    const std::string warning =
        outcome.unreadable.empty() ? std::string() : unreadable_warning(sector_runs(outcome.unreadable));
    // The scan has ended before anything is written: its table first.
    bool written = request.json || batch_put(scan_table(outcome));
    const size_t count = outcome.candidates.size();
    std::vector<MovieOutcome> outcomes;
    if (count == 0) {
        if (!keep_batch(request, outcome, outcomes, earlier)) {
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
        outcomes.push_back(convert_one(request, c, i + 1, count, held, earlier));
        const MovieOutcome::Result result = outcomes.back().result;
        if (result != MovieOutcome::COMPLETED && result != MovieOutcome::VERIFIED) {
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
    if (!keep_batch(request, outcome, outcomes, earlier)) {
        status = 1;
    }
    if (request.json) {
        written = batch_put_json(scan_json(outcome, &outcomes)) && written;
    } else {
        written = batch_put(batch_summary(outcomes, warning, !earlier.movies.empty())) && written;
    }
    return batch_finish(written, status);
}

}  // namespace

int run_batch(const BatchRequest& request)
{
    if (!request.convert || !request.index || request.page != nullptr) {
        return batch_disc(request);
    }
    // One disc with --index: its page in the current folder, beside its
    // movies, drawn as a collection's is.
    BatchPage page;
    page.disc.name = disc_title(request.source);
    BatchRequest with_page = request;
    with_page.page = &page;
    int status = batch_disc(with_page);
    if (!page.whole) {
        return 1;
    }
    IndexRecord record;
    record.title = page.disc.name;
    record.discs.push_back(page.disc);
    std::string why;
    if (!index_page_write("index.html", record, why)) {
        batch_say("--index: " + why);
        status = 1;
    }
    return status;
}
