// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/batch_json.h"

#include "tammix/batch/batch_output.h"
#include "tammix/batch/json_writer.h"

namespace {

// The layout of this JSON, first in the object: raised when a member
// changes its meaning or goes away; a new member leaves it as it is.
constexpr int64_t FORMAT_VERSION = 1;

const char* result_name(MovieOutcome::Result result)
{
    switch (result) {
    case MovieOutcome::COMPLETED: return "completed";
    case MovieOutcome::FAILED: return "failed";
    case MovieOutcome::SKIPPED: return "skipped";
    case MovieOutcome::VERIFIED: return "verified";
    }
    // Reached only by a value that none of the cases names; it is told as failed, so the caller
    // gets a string and not a null pointer.
    return "failed";
}

}  // namespace

// The caller has an object open. With no runs the key is still written, with an empty array, so a
// reader need not test for it.
void unreadable_member(JsonText* json, const std::vector<SectorRun>& runs)
{
    json_key(json, "unreadable_sectors");
    json_open(json, '[');
    for (const SectorRun& run : runs) {
        json_open(json, '{');
        json_key(json, "first");
        json_number(json, run.first);
        json_key(json, "last");
        json_number(json, run.last);
        json_close(json, '}');
    }
    json_close(json, ']');
}

void outcome_member(JsonText* json, const MovieOutcome& o)
{
    json_key(json, "outcome");
    json_open(json, '{');
    json_key(json, "result");
    json_string(json, result_name(o.result));
    json_key(json, "line");
    json_string(json, o.line);
    json_key(json, "exit_status");
    // A negative status stands for no exit status at all: convert_movie sets -1 when the movie was
    // not run or its process did not exit by itself. It becomes null, so that no reader takes it
    // for a real status.
    if (o.status < 0) {
        json_null(json);
    } else {
        json_number(json, o.status);
    }
    json_key(json, "messages");
    json_open(json, '[');
    for (const std::string& line : o.messages) {
        json_string(json, line);
    }
    json_close(json, ']');
    json_close(json, '}');
}

namespace {

// The members that the three whole objects begin with, written into an object the caller has just
// opened. A null source becomes JSON null, not an empty string.
void source_members(JsonText* json, const char* source, uint32_t min_frames)
{
    json_key(json, "format_version");
    json_number(json, FORMAT_VERSION);
    json_key(json, "source");
    if (source == nullptr) {
        json_null(json);
    } else {
        json_string(json, source);
    }
    json_key(json, "min_frames");
    json_number(json, min_frames);
}

void range(JsonText* json, const char* key, uint32_t low, uint32_t high)
{
    json_key(json, key);
    json_open(json, '{');
    json_key(json, "min");
    json_number(json, low);
    json_key(json, "max");
    json_number(json, high);
    json_close(json, '}');
}

void string_array(JsonText* json, const char* key, const std::vector<std::string>& items)
{
    json_key(json, key);
    json_open(json, '[');
    for (const std::string& item : items) {
        json_string(json, item);
    }
    json_close(json, ']');
}

// One element of "candidates". index counts from 0, while the movie's number given to the helpers
// counts from 1, hence index + 1 throughout; the two must stay in step, or the file name, the
// notes and the command would belong to another movie. o is null when nothing was converted.
void candidate(JsonText* json, const ScanOutcome& outcome, size_t index, const MovieOutcome* o)
{
    const Candidate& c = outcome.candidates[index];
    // The same words the command gets: args[0] is the file, args[1] the block and args[2] the
    // frame count. Taking "file" and "frames_converted" from here keeps them equal to what the
    // command says.
    std::vector<std::string> args = candidate_arguments(c, index + 1);
    json_open(json, '{');
    json_key(json, "file");
    json_string(json, args[0]);
    json_key(json, "block");
    json_number(json, c.block);
    json_key(json, "frames");
    json_number(json, c.frames);
    json_key(json, "frames_converted");
    // args[2] is text and must begin with a number: std::stoll throws on anything else. This count
    // is told beside c.frames, the scan's own, because the two may differ.
    json_number(json, std::stoll(args[2]));
    range(json, "video_bytes", c.video_min, c.video_max);
    range(json, "audio_bytes", c.audio_min, c.audio_max);
    json_key(json, "first_audio_bytes");
    json_number(json, c.first_audio);
    json_key(json, "fps");
    // Without sound in the first frame there is no rate to tell: null is written and candidate_fps
    // is not asked. "channels" below follows the same rule.
    if (c.first_audio == 0) {
        json_null(json);
    } else {
        json_number(json, candidate_fps(c));
    }
    json_key(json, "stereo_possible");
    json_bool(json, c.stereo_fit);
    // The sound's own verdict, which the command follows.
    json_key(json, "channels");
    if (c.first_audio == 0) {
        json_null(json);
    } else {
        json_string(json, sound_channels_name(c.channels));
    }
    json_key(json, "splits");
    json_open(json, '[');
    for (const SplitPlace& s : c.splits) {
        json_open(json, '{');
        json_key(json, "block");
        json_number(json, s.block);
        json_key(json, "frames_before");
        json_number(json, s.frame);
        json_close(json, '}');
    }
    json_close(json, ']');
    json_key(json, "more_splits");
    json_bool(json, c.more_splits);
    string_array(json, "notes", text_lines(candidate_notes(c, index + 1, outcome.source)));
    string_array(json, "command", command_vector(outcome.source, c, index + 1));
    // The member is left out of a plain scan, not written as null.
    if (o != nullptr) {
        outcome_member(json, *o);
    }
    json_close(json, '}');
}

}  // namespace

// Each word is an element of its own with no shell quoting, so a blank in source needs no care
// here. With source "a.iso" the words are "tammix", "--cdrom=a.iso" and then the candidate's
// arguments; with a null source the second is left out.
std::vector<std::string> command_vector(const char* source, const Candidate& c, size_t number)
{
    std::vector<std::string> words = {"tammix"};
    if (source != nullptr) {
        words.push_back(std::string("--cdrom=") + source);
    }
    for (const std::string& a : candidate_arguments(c, number)) {
        words.push_back(a);
    }
    return words;
}

// Keeps an empty "candidates" array, so that a reader can loop over it as in a scan's object. The
// line feed at the end parts this object from the next when a collection writes several in a row.
std::string unreadable_json(const char* source, uint32_t min_frames)
{
    JsonText json;
    json_open(&json, '{');
    source_members(&json, source, min_frames);
    json_key(&json, "source_readable");
    json_bool(&json, false);
    json_key(&json, "candidates");
    json_open(&json, '[');
    json_close(&json, ']');
    json_close(&json, '}');
    return json.out + "\n";
}

std::string folder_in_use_json(const char* source, uint32_t min_frames)
{
    JsonText json;
    json_open(&json, '{');
    source_members(&json, source, min_frames);
    // Not opened: nothing is known of it.
    json_key(&json, "source_readable");
    json_null(&json);
    json_key(&json, "folder_in_use");
    json_bool(&json, true);
    json_key(&json, "candidates");
    json_open(&json, '[');
    json_close(&json, ']');
    json_close(&json, '}');
    return json.out + "\n";
}

// A null outcomes means a scan alone: neither the movies' outcomes nor the counts are written.
// Otherwise it must hold an entry for each candidate, in the same order.
std::string scan_json(const ScanOutcome& outcome, const std::vector<MovieOutcome>* outcomes)
{
    JsonText json;
    json_open(&json, '{');
    source_members(&json, outcome.source, outcome.min_frames);
    json_key(&json, "source_readable");
    json_bool(&json, true);
    json_key(&json, "sectors_read");
    json_number(&json, static_cast<int64_t>(outcome.sectors));
    // The first unreadable sector, as when a read error ended the scan;
    // all of them, as runs, after it.
    json_key(&json, "read_error_sector");
    if (!outcome.unreadable.empty()) {
        json_number(&json, outcome.unreadable.front());
    } else {
        json_null(&json);
    }
    unreadable_member(&json, sector_runs(outcome.unreadable));
    json_key(&json, "candidates");
    json_open(&json, '[');
    for (size_t i = 0; i < outcome.candidates.size(); ++i) {
        // Entry i is taken for candidate i without a test of the size, so a shorter vector would
        // be read past its end.
        candidate(&json, outcome, i, outcomes != nullptr ? &(*outcomes)[i] : nullptr);
    }
    json_close(&json, ']');
    if (outcomes != nullptr) {
        // Indexed by the result itself, so each result must be below MOVIE_RESULT_COUNT.
        // Completed, failed, completed gives "converted" 2, "failed" 1 and 0 for the other two.
        int64_t counts[MOVIE_RESULT_COUNT] = {};
        for (const MovieOutcome& o : *outcomes) {
            ++counts[o.result];
        }
        json_key(&json, "converted");
        json_number(&json, counts[MovieOutcome::COMPLETED]);
        json_key(&json, "failed");
        json_number(&json, counts[MovieOutcome::FAILED]);
        json_key(&json, "skipped");
        json_number(&json, counts[MovieOutcome::SKIPPED]);
        json_key(&json, "verified");
        json_number(&json, counts[MovieOutcome::VERIFIED]);
    }
    json_close(&json, '}');
    return json.out + "\n";
}
