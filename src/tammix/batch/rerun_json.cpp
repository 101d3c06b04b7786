// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/rerun_json.h"

#include "tammix/batch/batch_json.h"
#include "tammix/batch/json_writer.h"

// Builds the report of a disc whose movies come from its record: first the source and its state,
// then one candidate for each recorded movie, then a total for each kind of outcome. Movies and
// outcomes are matched by index alone, so outcomes needs an entry for each movie, in the record's
// order. Everything is appended to one JsonText, so the order of the calls is the order of the
// text, and each opened bracket needs its close. source must not be null, since it is also joined
// into each command.
std::string rerun_json(const char* source, const DiscRecord& record, const std::vector<MovieOutcome>& outcomes,
                       bool source_changed)
{
    JsonText json;
    json_open(&json, '{');
    json_key(&json, "source");
    json_string(&json, source);
    json_key(&json, "source_readable");
    json_bool(&json, true);
    json_key(&json, "scanned");
    json_bool(&json, false);
    json_key(&json, "record");
    json_string(&json, DISC_RECORD_NAME);
    json_key(&json, "source_changed");
    json_bool(&json, source_changed);
    // The sectors the scan that listed these movies could not read.
    unreadable_member(&json, record.unreadable);
    json_key(&json, "candidates");
    json_open(&json, '[');
    for (size_t i = 0; i < record.movies.size(); ++i) {
        const RecordedMovie& m = record.movies[i];
        json_open(&json, '{');
        json_key(&json, "file");
        json_string(&json, m.arguments[0]);
        json_key(&json, "block");
        // The arguments are kept as text in command order: file, block, frames, FPS. std::stoll
        // throws on text that does not begin with a number, so a record must be checked before it
        // comes here.
        json_number(&json, std::stoll(m.arguments[1]));
        json_key(&json, "frames");
        json_number(&json, m.scan_frames);
        json_key(&json, "frames_converted");
        json_number(&json, std::stoll(m.arguments[2]));
        json_key(&json, "fps");
        json_number(&json, std::stoll(m.arguments[3]));
        json_key(&json, "sound");
        json_string(&json, m.sound);
        json_key(&json, "command");
        json_open(&json, '[');
        json_string(&json, "tammix");
        json_string(&json, std::string("--cdrom=") + source);
        // Repeats every recorded argument, those past the fourth too, so that the array is the
        // complete command.
        for (const std::string& a : m.arguments) {
            json_string(&json, a);
        }
        json_close(&json, ']');
        outcome_member(&json, outcomes[i]);
        json_close(&json, '}');
    }
    json_close(&json, ']');
    int64_t counts[MOVIE_RESULT_COUNT] = {};
    for (const MovieOutcome& o : outcomes) {
        ++counts[o.result];
    }
    // One index picks both name and count, so the names must follow the values of the result enum:
    // two outcomes of value 0 give "converted": 2.
    const char* const names[MOVIE_RESULT_COUNT] = {"converted", "failed", "skipped", "verified"};
    for (int r = 0; r < MOVIE_RESULT_COUNT; ++r) {
        json_key(&json, names[r]);
        json_number(&json, counts[r]);
    }
    json_close(&json, '}');
    return json.out + "\n";
}
