// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/disc_keeping.h"

#include <stdio.h>
#include <sys/stat.h>

#include "progress/progress_line.h"
#include "tammix/batch/batch_output.h"
#include "tammix/batch/disc_page.h"
#include "tammix/batch/existing_mix.h"
#include "tammix/batch/file_sha1.h"
#include "tammix/batch/rerun_json.h"
#include "tammix/batch/source_files.h"
#include "tammix/batch/whole_file.h"
#include "tammix/platform/interrupts.h"

namespace {

// Settles one recorded movie in three steps: a file that still matches its record is only
// verified, a file under that name which the record does not claim is left alone, and anything
// else is converted with the recorded arguments.
MovieOutcome rerun_movie(const BatchRequest& request, const RecordedMovie& m, size_t number, size_t count, bool held)
{
    if (matches_record(m)) {
        return MovieOutcome{MovieOutcome::VERIFIED, "already there: its SHA-1 is the one recorded.", -1};
    }
    // A file this program did not record is not its own to write over.
    if (m.mix_size < 0 && name_taken(m.arguments[0])) {
        return MovieOutcome{MovieOutcome::SKIPPED,
                            "skipped: the file exists and is not in the record (--force writes over it).", -1};
    }
    // With an empty request label, the second of five movies gets "movie 2 of 5: ".
    const std::string label =
        std::string(request.label) + "movie " + std::to_string(number) + " of " + std::to_string(count) + ": ";
    // Reached when the name is free, or when the record claims the file but its size or SHA-1 no
    // longer agrees; in the second case the file is written again without --force.
    return convert_movie(request.source, m.arguments, label, held);
}

// Ends a rerun whose source no longer matches the record. Every recorded movie is given a SKIPPED
// outcome, nothing is converted or recorded, and the status is 1 even when all the MIX files are
// intact.
int left_as_they_are(const BatchRequest& request, DiscRecord* record)
{
    batch_say(std::string(request.source) + " has changed since its movies here were converted (" DISC_RECORD_NAME
                                            "): they are left as they are; --force converts them again");
    std::vector<MovieOutcome> outcomes;
    bool written = true;
    for (const RecordedMovie& m : record->movies) {
        outcomes.push_back(
            MovieOutcome{MovieOutcome::SKIPPED,
                         "left: the source has changed since it was converted (--force converts it again).", -1});
        if (!request.json) {
            written = batch_put(movie_line(m.arguments, outcomes.back())) && written;
        }
    }
    // The page shows the movies that are there, with the sheets drawn of
    // them before; nothing is written beside them.
    if (request.page != nullptr) {
        request.page->disc.warnings.push_back("the source has changed since its movies here were converted: they "
                                              "are left as they are (--force converts them again)");
        request.page->unreadable = !record->unreadable.empty();
        std::string why;
        // With draw false, disc_page cannot fail, so its result is not looked at. It may empty
        // sheet entries in *record, which does no harm as this copy is not written back.
        disc_page(disc_title(request.source), record, outcomes, false, &request.page->disc, &why);
    }
    if (request.json) {
        written = batch_put_json(rerun_json(request.source, *record, outcomes, true));
    } else {
        // For three recorded movies this reads "0 of 3 movies converted" and "3 left as they are".
        const size_t n = record->movies.size();
        written = batch_put("0 of " + std::to_string(n) + (n == 1 ? " movie" : " movies") +
                            " converted: the source has changed since its record; " + std::to_string(n) +
                            " left as they are (--force converts them again).\n") &&
                  written;
    }
    return batch_finish(written, 1);
}

}  // namespace

bool matches_record(const RecordedMovie& m)
{
    struct stat info;
    std::string sha1;
    std::string why;
    // The cheap tests come first, so that the whole file is read for its SHA-1 only when its size
    // already agrees. A negative mix_size means that no file is recorded and never matches; the
    // S_ISREG test keeps a pipe or device from being opened.
    return m.mix_size >= 0 && stat(m.arguments[0].c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_size == m.mix_size && file_sha1(m.arguments[0], &sha1, &why) && sha1 == m.mix_sha1;
}

std::string disc_title(const char* source)
{
    // A null source stands for the first drive, which has no path to take a name from.
    return source == nullptr ? std::string("the first CD-ROM drive") : base_name(source);
}

bool recorded_movie(const std::vector<std::string>& args, uint32_t scan_frames, const std::string& sound,
                    const MovieOutcome& outcome, RecordedMovie* movie, std::string* why)
{
    movie->arguments = args;
    movie->scan_frames = scan_frames;
    movie->sound = sound;
    // A size of -1 marks an entry without a MIX file of this program's. matches_record and
    // rerun_movie both go by it, so it is set before any of the early returns below.
    // channels_guessed is not touched here and is left to the callers.
    movie->mix_size = -1;
    movie->mix_sha1.clear();
    movie->sheet = RecordedSheet();
    // A movie that failed or was skipped is still an entry, without size or sum, so that a later
    // rerun finds it listed and tries it again.
    if (outcome.result != MovieOutcome::COMPLETED && outcome.result != MovieOutcome::VERIFIED) {
        return true;
    }
    // What is not a plain file (a pipe, a device named as the output) holds
    // nothing to verify later; reading a pipe could wait forever.
    struct stat info;
    if (stat(args[0].c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return true;
    }
    // A file that is missing gets past the test above, whose stat must succeed, and is caught
    // here.
    if (stat(args[0].c_str(), &info) != 0 || !file_sha1(args[0], &movie->mix_sha1, why)) {
        *why = "cannot read " + args[0] + " back";
        return false;
    }
    // The size is set last: when the sum cannot be taken, the entry still says that no file is
    // recorded.
    movie->mix_size = info.st_size;
    return true;
}

bool keep_disc(const BatchRequest& request, std::vector<RecordedFile> files, DiscRecord* record,
               const std::vector<MovieOutcome>& outcomes, bool keep)
{
    bool kept = true;
    std::string why;
    if (request.page != nullptr) {
        request.page->unreadable = !record->unreadable.empty();
    }
    // The sheets come before the record because disc_page enters each drawn sheet into
    // record->movies, which record_json writes out below. A sheet that fails does not hold back
    // the record; it only makes the final result false.
    if (request.page != nullptr &&
        !disc_page(disc_title(request.source), record, outcomes, true, &request.page->disc, &why)) {
        batch_say((request.index ? "--index: " : "no contact sheet drawn: ") + why);
        // For a single disc with --index, run_batch then writes no index.html.
        request.page->whole = false;
        kept = false;
    }
    if (!keep) {
        return kept;
    }
    // Files handed over by a rerun were already worked out when the source was matched, so the
    // source is gone through here only when there are none.
    if (files.empty() && !source_files(request.source, true, &files, &why)) {
        batch_say("no record of the movies kept: " + why);
        return false;
    }
    record->source_name = base_name(request.source);
    record->files = files;
    record->scan_known = true;
    // A rerun compares this value with its own --min-frames to tell whether the recorded list
    // answers it or a new scan is needed.
    record->min_frames = request.min_frames;
    // SHA1SUMS first: a record always has sums that agree with it beside it
    // once both are there, and a run stopped between the two leaves sums
    // that the next run's record writes again.
    interrupts_hold();
    // The record is written only if the sums were, since && stops at the first failure.
    const bool written = write_whole_file(DISC_SUMS_NAME, record_sums(*record), &why) &&
                         write_whole_file(DISC_RECORD_NAME, record_json(*record), &why);
    interrupts_let_go();
    if (!written) {
        batch_say("no record of the movies kept: " + why);
    }
    return written && kept;
}

RerunState rerun_from_record(const BatchRequest& request, bool held, int* status, DiscRecord* earlier)
{
    struct stat info;
    // The first drive, given as a null source, has no path to match against a record; keep_batch
    // writes none for it either.
    if (request.source == nullptr || stat(DISC_RECORD_NAME, &info) != 0) {
        return RERUN_NONE;
    }
    DiscRecord record;
    std::string why;
    if (!read_record(DISC_RECORD_NAME, &record, &why)) {
        batch_say(DISC_RECORD_NAME " cannot be read (" + why + "): the disc is scanned again");
        return RERUN_NONE;
    }
    std::vector<RecordedFile> files;
    // Only an unchanged source goes on to its movies. A changed one ends the batch here without a
    // scan, while one that cannot be read leaves it to the scan to report.
    switch (match_source(request.source, record, &files, &why)) {
    case SOURCE_UNREAD: return RERUN_NONE;
    case SOURCE_CHANGED: *status = left_as_they_are(request, &record); return RERUN_DONE;
    case SOURCE_SAME: break;
    }
    // Another --min-frames lists other movies: the scan decides, and the
    // MIX files of the movies it lists again are verified, not converted.
    if (!record.scan_known || record.min_frames != request.min_frames) {
        *earlier = record;
        // keep_batch passes these on to keep_disc, which then need not work them out after the new
        // scan.
        earlier->files = files;
        return RERUN_SCAN_AGAIN;
    }
    std::vector<MovieOutcome> outcomes;
    // Starting from a copy keeps the entries of verified movies whole, with their sheets, and the
    // unreadable sectors of the earlier scan; only the movies not verified are replaced below.
    DiscRecord kept = record;
    bool written = true;
    int result = 0;
    for (size_t i = 0; i < record.movies.size(); ++i) {
        const RecordedMovie& m = record.movies[i];
        outcomes.push_back(rerun_movie(request, m, i + 1, record.movies.size(), held));
        const MovieOutcome& o = outcomes.back();
        // A movie that failed or was skipped sets the status to 1, but the movies after it still
        // get their turn.
        if (o.result != MovieOutcome::COMPLETED && o.result != MovieOutcome::VERIFIED) {
            result = 1;
        }
        if (o.result != MovieOutcome::VERIFIED) {
            RecordedMovie entry;
            if (!recorded_movie(m.arguments, m.scan_frames, m.sound, o, &entry, &why)) {
                batch_say(why);
                result = 1;
            }
            // recorded_movie leaves this flag at its default, so it is carried over from the old
            // entry.
            entry.channels_guessed = m.channels_guessed;
            kept.movies[i] = entry;
        }
        if (!request.json) {
            written = batch_put(movie_line(m.arguments, o)) && written;
        }
        // Looked at after each movie, once its line is printed. keep_disc has not run at this
        // point, so the record in the folder stays as the earlier batch left it.
        if (const int signal = interrupts_received()) {
            progress_line_clear();
            fprintf(stderr, "tammix: --convert-all interrupted by %s during movie %zu of %zu; no later one was begun\n",
                    interrupts_signal_name(signal), i + 1, record.movies.size());
            interrupts_end_by(signal);
        }
    }
    // Done even when every movie was verified, since a missing or altered contact sheet may have
    // to be drawn again and recorded.
    if (!keep_disc(request, files, &kept, outcomes, true)) {
        result = 1;
    }
    // No scan ran, so these are the sectors recorded by the scan that listed the movies.
    const std::string warning = kept.unreadable.empty() ? std::string() : unreadable_warning(kept.unreadable);
    if (request.json) {
        written = batch_put_json(rerun_json(request.source, kept, outcomes, false)) && written;
    } else {
        written = batch_put(batch_summary(outcomes, warning, true)) && written;
    }
    *status = batch_finish(written, result);
    return RERUN_DONE;
}
