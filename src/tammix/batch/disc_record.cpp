// SPDX-License-Identifier: GPL-3.0-or-later
// The record is written by the batch's own JSON writer and read back with
// jansson, a parser nobody here wrote.
#include "tammix/batch/disc_record.h"

#include <jansson.h>

#include "tammix/batch/json_writer.h"

namespace {

// Turns a disc's record into JSON text and back, and derives the checksum lines and a sector count
// from it. Writing goes top down from record_json through file_object and movie_object, all
// appending to one JsonText, so the order of calls is the order of the text. Reading starts in
// read_record, which parses the whole file before take_record walks the tree; the take_ helpers
// check types and ranges on the way. A source file or movie recorded in part fails the whole
// record, while a faulty scan or sheet is dropped and the rest is kept.
void number_member(JsonText* json, const char* key, int64_t value)
{
    json_key(json, key);
    json_number(json, value);
}

void string_member(JsonText* json, const char* key, const std::string& value)
{
    json_key(json, key);
    json_string(json, value);
}

void file_object(JsonText* json, const RecordedFile& f)
{
    json_open(json, '{');
    string_member(json, "name", f.name);
    number_member(json, "size", f.size);
    number_member(json, "mtime_ns", f.mtime_ns);
    string_member(json, "sha1", f.sha1);
    json_close(json, '}');
}

// Needs at least four arguments, the second to fourth of them numbers: std::stoll throws on a word
// that does not begin with one. take_movie lets only such lists in. The file, block,
// frames_converted and fps members repeat the arguments; take_movie reads the arguments and not
// these copies.
void movie_object(JsonText* json, const RecordedMovie& m)
{
    json_open(json, '{');
    string_member(json, "file", m.arguments[0]);
    number_member(json, "block", std::stoll(m.arguments[1]));
    number_member(json, "frames", m.scan_frames);
    number_member(json, "frames_converted", std::stoll(m.arguments[2]));
    number_member(json, "fps", std::stoll(m.arguments[3]));
    string_member(json, "sound", m.sound);
    json_key(json, "channels_guessed");
    json_bool(json, m.channels_guessed);
    json_key(json, "arguments");
    json_open(json, '[');
    for (const std::string& a : m.arguments) {
        json_string(json, a);
    }
    json_close(json, ']');
    json_key(json, "mix");
    // A negative size marks a movie without a MIX file; take_movie turns the null back into -1.
    if (m.mix_size < 0) {
        json_null(json);
    } else {
        json_open(json, '{');
        number_member(json, "size", m.mix_size);
        string_member(json, "sha1", m.mix_sha1);
        json_close(json, '}');
    }
    json_key(json, "sheet");
    // A sheet counts only together with the MIX file it was drawn from, so without that file it is
    // left out even when its name is set.
    if (m.sheet.file.empty() || m.mix_size < 0) {
        json_null(json);
    } else {
        json_open(json, '{');
        string_member(json, "file", m.sheet.file);
        string_member(json, "sha1", m.sheet.sha1);
        number_member(json, "frames", static_cast<int64_t>(m.sheet.frames));
        number_member(json, "fps", m.sheet.fps);
        number_member(json, "sound_byte", m.sheet.sound_byte);
        number_member(json, "sound_bytes", static_cast<int64_t>(m.sheet.sound_bytes));
        number_member(json, "damaged_frames", static_cast<int64_t>(m.sheet.damaged_frames));
        json_close(json, '}');
    }
    json_close(json, '}');
}

// json_object_get gives a null pointer for a missing member or a non-object, and json_is_string is
// false for that too, so these cases all return false with *value untouched.
bool take_string(json_t* object, const char* key, std::string* value)
{
    json_t* member = json_object_get(object, key);
    if (!json_is_string(member)) {
        return false;
    }
    *value = json_string_value(member);
    return true;
}

// Integers only: jansson holds 5.0 as a real, so it is refused.
bool take_number(json_t* object, const char* key, int64_t* value)
{
    json_t* member = json_object_get(object, key);
    if (!json_is_integer(member)) {
        return false;
    }
    *value = json_integer_value(member);
    return true;
}

// Both bounds are inclusive. A number out of range is already in *value when this returns false,
// so the callers pass a local and narrow it only after success.
bool take_count(json_t* object, const char* key, int64_t high, int64_t* value)
{
    return take_number(object, key, value) && *value >= 0 && *value <= high;
}

// A file name beside the record, never a path.
bool plain_name(const std::string& name)
{
    // The dot test refuses "." and ".." along with hidden names; "MOVIE1.PNG" passes,
    // "sub/MOVIE1.PNG" does not.
    return !name.empty() && name.find('/') == std::string::npos && name[0] != '.';
}

// The sheet as recorded; none where the record has none or one this
// program would not have written (it is drawn again then).
RecordedSheet take_sheet(json_t* sheet)
{
    RecordedSheet s;
    int64_t frames = 0, fps = 0, sound_byte = 0, sound_bytes = 0, damaged = 0;
    if (!json_is_object(sheet) || !take_string(sheet, "file", &s.file) || !plain_name(s.file) ||
        !take_string(sheet, "sha1", &s.sha1) || !take_count(sheet, "frames", INT64_MAX, &frames) ||
        !take_count(sheet, "fps", 0xFFFF, &fps) || !take_count(sheet, "sound_byte", 0xFF, &sound_byte) ||
        !take_count(sheet, "sound_bytes", INT64_MAX, &sound_bytes) ||
        !take_count(sheet, "damaged_frames", INT64_MAX, &damaged)) {
        // A fresh value, since s may already hold the members read before the one that failed.
        return RecordedSheet();
    }
    s.frames = static_cast<uint64_t>(frames);
    s.fps = static_cast<unsigned>(fps);
    s.sound_byte = static_cast<uint8_t>(sound_byte);
    s.sound_bytes = static_cast<uint64_t>(sound_bytes);
    s.damaged_frames = static_cast<uint64_t>(damaged);
    return s;
}

// The scan's options and its unreadable sectors; scan_known stays false
// where the record does not hold them in full.
void take_scan(json_t* scan, DiscRecord* record)
{
    int64_t min_frames = 0;
    json_t* runs = json_object_get(scan, "unreadable_sectors");
    if (!json_is_object(scan) || !take_count(scan, "min_frames", UINT32_MAX, &min_frames) || !json_is_array(runs)) {
        return;
    }
    // The runs gather in a local and reach the record only after the last one has passed, so a bad
    // run leaves no half list behind.
    std::vector<SectorRun> unreadable;
    for (size_t i = 0; i < json_array_size(runs); ++i) {
        json_t* run = json_array_get(runs, i);
        int64_t first = 0, last = 0;
        // Both ends belong to the run: 1500 to 1500 is one sector, while 1500 to 1499 is refused
        // and the whole scan with it.
        if (!json_is_object(run) || !take_count(run, "first", INT32_MAX, &first) ||
            !take_count(run, "last", INT32_MAX, &last) || last < first) {
            return;
        }
        unreadable.push_back(SectorRun{static_cast<int32_t>(first), static_cast<int32_t>(last)});
    }
    record->scan_known = true;
    record->min_frames = static_cast<uint32_t>(min_frames);
    record->unreadable = unreadable;
}

bool take_file(json_t* item, RecordedFile* f)
{
    return json_is_object(item) && take_string(item, "name", &f->name) && take_number(item, "size", &f->size) &&
           take_number(item, "mtime_ns", &f->mtime_ns) && take_string(item, "sha1", &f->sha1);
}

// Fills *m as it goes, so after false it may be half filled; take_record starts each item with a
// new RecordedMovie and drops a failed one.
bool take_movie(json_t* item, RecordedMovie* m)
{
    int64_t frames = 0;
    json_t* arguments = json_object_get(item, "arguments");
    if (!json_is_object(item) || !take_number(item, "frames", &frames) || frames < 0 ||
        !take_string(item, "sound", &m->sound) || !json_is_array(arguments) || json_array_size(arguments) < 4 ||
        json_array_size(arguments) > 5) {
        return false;
    }
    m->scan_frames = static_cast<uint32_t>(frames);
    for (size_t i = 0; i < json_array_size(arguments); ++i) {
        json_t* word = json_array_get(arguments, i);
        if (!json_is_string(word)) {
            return false;
        }
        m->arguments.push_back(json_string_value(word));
    }
    // Starts at 1 because word 0 is the file name. Nine digits reach 999999999, which fits a
    // signed 32-bit number; ten might not. Signs and spaces are refused as well, so std::stoll in
    // movie_object can take every word kept here.
    for (size_t i = 1; i < m->arguments.size(); ++i) {
        const std::string& word = m->arguments[i];
        if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
    }
    // The MIX file's name is a plain name in this folder, never a path.
    if (!plain_name(m->arguments[0])) {
        return false;
    }
    // A missing member, or one that is not a boolean, reads as false and does not fail the movie.
    m->channels_guessed = json_is_true(json_object_get(item, "channels_guessed"));
    json_t* mix = json_object_get(item, "mix");
    // Only a written null means no MIX file. A missing member gives a null pointer, which
    // json_is_null does not match, and fails the object test below.
    if (json_is_null(mix)) {
        m->mix_size = -1;
        return true;
    }
    if (!json_is_object(mix) || !take_number(mix, "size", &m->mix_size) || m->mix_size < 0 ||
        !take_string(mix, "sha1", &m->mix_sha1)) {
        return false;
    }
    // The result is not tested: a sheet that was refused comes back empty and the movie still
    // stands.
    m->sheet = take_sheet(json_object_get(item, "sheet"));
    return true;
}

bool take_record(json_t* root, DiscRecord* record, std::string* why)
{
    int64_t version = 0;
    if (!json_is_object(root) || !take_number(root, "format_version", &version)) {
        *why = "it is not a record of tammix";
        return false;
    }
    // Any other number is refused, a lower one too, before the rest of the layout is looked at.
    if (version != DISC_RECORD_FORMAT_VERSION) {
        *why = "its format version is " + std::to_string(version) + ", this tammix reads version " +
               std::to_string(DISC_RECORD_FORMAT_VERSION);
        return false;
    }
    json_t* source = json_object_get(root, "source");
    json_t* files = json_object_get(source, "files");
    json_t* movies = json_object_get(root, "movies");
    if (!json_is_object(source) || !take_string(source, "name", &record->source_name) || !json_is_array(files) ||
        !json_is_array(movies)) {
        *why = "it lacks its source or its movies";
        return false;
    }
    // Success shows only in scan_known, so a record without a usable scan is still read.
    take_scan(json_object_get(root, "scan"), record);
    for (size_t i = 0; i < json_array_size(files); ++i) {
        RecordedFile f;
        if (!take_file(json_array_get(files, i), &f)) {
            *why = "source file " + std::to_string(i + 1) + " is not recorded in full";
            return false;
        }
        record->files.push_back(f);
    }
    for (size_t i = 0; i < json_array_size(movies); ++i) {
        RecordedMovie m;
        if (!take_movie(json_array_get(movies, i), &m)) {
            *why = "movie " + std::to_string(i + 1) + " is not recorded in full";
            return false;
        }
        record->movies.push_back(m);
    }
    return true;
}

}  // namespace

std::string record_json(const DiscRecord& record)
{
    JsonText json;
    json_open(&json, '{');
    number_member(&json, "format_version", DISC_RECORD_FORMAT_VERSION);
    json_key(&json, "source");
    json_open(&json, '{');
    string_member(&json, "name", record.source_name);
    json_key(&json, "files");
    json_open(&json, '[');
    for (const RecordedFile& f : record.files) {
        file_object(&json, f);
    }
    json_close(&json, ']');
    json_close(&json, '}');
    json_key(&json, "scan");
    json_open(&json, '{');
    number_member(&json, "min_frames", record.min_frames);
    json_key(&json, "unreadable_sectors");
    json_open(&json, '[');
    for (const SectorRun& run : record.unreadable) {
        json_open(&json, '{');
        number_member(&json, "first", run.first);
        number_member(&json, "last", run.last);
        json_close(&json, '}');
    }
    json_close(&json, ']');
    json_close(&json, '}');
    json_key(&json, "movies");
    json_open(&json, '[');
    for (const RecordedMovie& m : record.movies) {
        movie_object(&json, m);
    }
    json_close(&json, ']');
    json_close(&json, '}');
    return json.out + "\n";
}

bool read_record(const std::string& file, DiscRecord* record, std::string* why)
{
    json_error_t error;
    // Without JSON_REJECT_DUPLICATES a repeated key would be accepted and its last value would
    // win.
    json_t* root = json_load_file(file.c_str(), JSON_REJECT_DUPLICATES, &error);
    if (root == nullptr) {
        *why = error.line > 0 ? "line " + std::to_string(error.line) + ": " + error.text : std::string(error.text);
        // A fault in the text has a line number; a file that cannot be opened has none, and then
        // the message stands alone.
        return false;
    }
    *record = DiscRecord();
    // The strings are copied into the record, so the tree can be released right after. On false
    // *record keeps what was taken before the fault and is not to be used.
    const bool taken = take_record(root, record, why);
    json_decref(root);
    return taken;
}

// The two spaces are part of the line format sha1sum --check reads. A movie without a MIX file
// gets no line, as the check would report its file missing.
std::string record_sums(const DiscRecord& record)
{
    std::string sums;
    for (const RecordedMovie& m : record.movies) {
        if (m.mix_size >= 0) {
            sums += m.mix_sha1 + "  " + m.arguments[0] + "\n";
        }
    }
    return sums;
}

uint64_t sectors_in(const std::vector<SectorRun>& runs)
{
    uint64_t count = 0;
    for (const SectorRun& run : runs) {
        // The last sector counts too, hence the 1: runs 1200-1201 and 1500-1500 give 2 + 1 = 3.
        count += static_cast<uint64_t>(run.last - run.first) + 1;
    }
    return count;
}
