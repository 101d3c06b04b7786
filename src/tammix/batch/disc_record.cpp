// SPDX-License-Identifier: GPL-3.0-or-later
// The record is written by the batch's own JSON writer and read back with
// jansson, a parser nobody here wrote.
#include "tammix/batch/disc_record.h"

#include <jansson.h>

#include "tammix/batch/json_writer.h"

namespace {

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

void movie_object(JsonText* json, const RecordedMovie& m)
{
    json_open(json, '{');
    string_member(json, "file", m.arguments[0]);
    number_member(json, "block", std::stoll(m.arguments[1]));
    number_member(json, "frames", m.scan_frames);
    number_member(json, "frames_converted", std::stoll(m.arguments[2]));
    number_member(json, "fps", std::stoll(m.arguments[3]));
    string_member(json, "sound", m.sound);
    json_key(json, "arguments");
    json_open(json, '[');
    for (const std::string& a : m.arguments) {
        json_string(json, a);
    }
    json_close(json, ']');
    json_key(json, "mix");
    if (m.mix_size < 0) {
        json_null(json);
    } else {
        json_open(json, '{');
        number_member(json, "size", m.mix_size);
        string_member(json, "sha1", m.mix_sha1);
        json_close(json, '}');
    }
    json_close(json, '}');
}

bool take_string(json_t* object, const char* key, std::string* value)
{
    json_t* member = json_object_get(object, key);
    if (!json_is_string(member)) {
        return false;
    }
    *value = json_string_value(member);
    return true;
}

bool take_number(json_t* object, const char* key, int64_t* value)
{
    json_t* member = json_object_get(object, key);
    if (!json_is_integer(member)) {
        return false;
    }
    *value = json_integer_value(member);
    return true;
}

bool take_file(json_t* item, RecordedFile* f)
{
    return json_is_object(item) && take_string(item, "name", &f->name) && take_number(item, "size", &f->size) &&
           take_number(item, "mtime_ns", &f->mtime_ns) && take_string(item, "sha1", &f->sha1);
}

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
    for (size_t i = 1; i < m->arguments.size(); ++i) {
        const std::string& word = m->arguments[i];
        if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
    }
    // The MIX file's name is a plain name in this folder, never a path.
    if (m->arguments[0].empty() || m->arguments[0].find('/') != std::string::npos || m->arguments[0][0] == '.') {
        return false;
    }
    json_t* mix = json_object_get(item, "mix");
    if (json_is_null(mix)) {
        m->mix_size = -1;
        return true;
    }
    return json_is_object(mix) && take_number(mix, "size", &m->mix_size) && m->mix_size >= 0 &&
           take_string(mix, "sha1", &m->mix_sha1);
}

bool take_record(json_t* root, DiscRecord* record, std::string* why)
{
    int64_t version = 0;
    if (!json_is_object(root) || !take_number(root, "format_version", &version)) {
        *why = "it is not a record of tammix";
        return false;
    }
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
    json_t* root = json_load_file(file.c_str(), JSON_REJECT_DUPLICATES, &error);
    if (root == nullptr) {
        *why = error.line > 0 ? "line " + std::to_string(error.line) + ": " + error.text : std::string(error.text);
        return false;
    }
    *record = DiscRecord();
    const bool taken = take_record(root, record, why);
    json_decref(root);
    return taken;
}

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
