// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/ccd/ccd_sheet.h"

#include <ctype.h>

#include <set>
#include <utility>

#include "disc/sheet_number.h"

namespace {

struct Field {
    std::string key;  // upper case, inner blanks as one space
    std::string value;
    int line;
};

// One [name] and the KEY=VALUE lines under it.
struct Section {
    std::string title;  // as written between the brackets, for messages
    std::string word;   // its first word, upper case
    long number = -1;   // the number after the word, -1 when none
    std::vector<Field> fields;
};

std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Upper case with each run of blanks as one space: CloneCD writes "INDEX 1"
// and "[TRACK 1]", other tools "Index 1" and "[Track 1]".
std::string normal(const std::string& text)
{
    std::string out;
    for (char c : trim(text)) {
        if (c == ' ' || c == '\t') {
            if (out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += static_cast<char>(toupper(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// A whole decimal number (with an optional minus) or 0x-prefixed hex.
bool parse_long(const std::string& text, long* value)
{
    int64_t number;
    if (!read_sheet_number(text, -INT64_MAX, INT64_MAX, &number, SHEET_DECIMAL_OR_HEX)) {
        return false;
    }
    *value = static_cast<long>(number);
    return true;
}

// "WORD N" into its word and number; a title without a number gets -1.
bool split_title(const std::string& title, Section* section)
{
    const std::string name = normal(title);
    const size_t space = name.find(' ');
    section->word = name.substr(0, space);
    if (space == std::string::npos) {
        return true;
    }
    return parse_long(name.substr(space + 1), &section->number) && section->number >= 0;
}

bool read_sections(const std::string& text, std::vector<Section>* sections, std::string* why)
{
    // What is already given, looked up in a sorted set: a sheet may hold
    // tens of thousands of sections or keys.
    std::set<std::pair<std::string, long>> titles;
    std::set<std::string> keys;  // of the last section
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (int line = 1; at < text.size(); line++) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string words = trim(text.substr(at, end - at));
        at = end + 1;
        const std::string where = "line " + std::to_string(line) + ": ";
        if (words.empty() || words[0] == ';') {
            continue;
        }
        if (words[0] == '[') {
            Section section;
            section.title = words.substr(1, words.size() - 1 - (words.back() == ']'));
            if (words.back() != ']' || !split_title(section.title, &section)) {
                *why = where + "'" + words + "' is no section name";
                return false;
            }
            if (sections->empty() && section.word != "CLONECD") {
                *why = "it does not begin with [CloneCD]";
                return false;
            }
            if (!titles.insert({section.word, section.number}).second) {
                *why = where + "[" + section.title + "] appears twice";
                return false;
            }
            keys.clear();
            sections->push_back(section);
            continue;
        }
        if (sections->empty()) {
            *why = "it does not begin with [CloneCD]";
            return false;
        }
        const size_t equals = words.find('=');
        Section& section = sections->back();
        const bool known =
            section.word == "CLONECD" || section.word == "DISC" || section.word == "ENTRY" || section.word == "TRACK";
        if (!known) {
            continue;  // [CDText], [Session n] and the like: nothing the layout needs
        }
        if (equals == std::string::npos || equals == 0) {
            *why = where + "'" + words + "' is neither a [section] nor KEY=VALUE";
            return false;
        }
        Field field{normal(words.substr(0, equals)), trim(words.substr(equals + 1)), line};
        if (!keys.insert(field.key).second) {
            *why = where + "[" + section.title + "] gives " + field.key + " twice";
            return false;
        }
        section.fields.push_back(field);
    }
    if (sections->empty()) {
        *why = "it does not begin with [CloneCD]";
    }
    return !sections->empty();
}

const Field* find_field(const Section& section, const std::string& key)
{
    for (const Field& field : section.fields) {
        if (field.key == key) {
            return &field;
        }
    }
    return nullptr;
}

// The number under `key`, within min..max. A missing key is refused when
// `required`, else leaves *value alone and answers false in *present.
bool get_number(const Section& section, const char* key, long min, long max, bool required, long* value,
                std::string* why, bool* present = nullptr)
{
    const Field* field = find_field(section, normal(key));
    if (present != nullptr) {
        *present = field != nullptr;
    }
    if (field == nullptr) {
        if (required) {
            *why = "[" + section.title + "] has no " + key;
        }
        return !required;
    }
    const std::string name = "line " + std::to_string(field->line) + ": [" + section.title + "] ";
    if (!parse_long(field->value, value)) {
        *why = name + key + "='" + field->value + "' is not a number";
        return false;
    }
    if (*value < min || *value > max) {
        *why = name + key + "=" + field->value + " lies outside " + std::to_string(min) + " to " + std::to_string(max);
        return false;
    }
    return true;
}

bool read_entry(const Section& section, CcdEntry* entry, std::string* why)
{
    // The byte-wide fields are bytes of the lead-in's Q channel.
    long session, point, adr, control, pmin, psec, pframe, plba = 0, ignored;
    if (!get_number(section, "Session", 1, 99, true, &session, why) ||
        !get_number(section, "Point", 0, 255, true, &point, why) ||
        !get_number(section, "ADR", 0, 15, true, &adr, why) ||
        !get_number(section, "Control", 0, 15, true, &control, why) ||
        !get_number(section, "PMin", 0, 255, true, &pmin, why) ||
        !get_number(section, "PSec", 0, 255, true, &psec, why) ||
        !get_number(section, "PFrame", 0, 255, true, &pframe, why) ||
        !get_number(section, "PLBA", -1000000, 1000000, false, &plba, why, &entry->has_plba)) {
        return false;
    }
    // Not used, but a field that is there must still be a number.
    for (const char* key : {"TrackNo", "AMin", "ASec", "AFrame", "Zero"}) {
        if (!get_number(section, key, 0, 255, false, &ignored, why)) {
            return false;
        }
    }
    if (!get_number(section, "ALBA", -1000000, 1000000, false, &ignored, why)) {
        return false;
    }
    entry->number = static_cast<int>(section.number);
    entry->session = static_cast<int>(session);
    entry->point = static_cast<int>(point);
    entry->adr = static_cast<int>(adr);
    entry->control = static_cast<int>(control);
    entry->pmin = static_cast<int>(pmin);
    entry->psec = static_cast<int>(psec);
    entry->pframe = static_cast<int>(pframe);
    entry->plba = plba;
    return true;
}

bool read_track(const Section& section, CcdTrack* track, std::string* why)
{
    long mode, index;
    bool present;
    if (!get_number(section, "MODE", 0, 255, true, &mode, why)) {
        return false;
    }
    track->number = static_cast<int>(section.number);
    track->mode = static_cast<int>(mode);
    for (int n = 0; n <= 1; n++) {
        const std::string key = "INDEX " + std::to_string(n);
        if (!get_number(section, key.c_str(), 0, 1000000, false, &index, why, &present)) {
            return false;
        }
        if (present) {
            (n == 0 ? track->index0 : track->index1) = index;
        }
    }
    return true;
}

}  // namespace

bool parse_ccd_sheet(const std::string& text, CcdSheet* sheet, std::string* why)
{
    std::vector<Section> sections;
    if (!read_sections(text, &sections, why)) {
        return false;
    }
    const Section* disc = nullptr;
    for (const Section& s : sections) {
        if (s.word == "DISC" && s.number < 0) {
            disc = &s;
        }
    }
    if (disc == nullptr) {
        *why = "it has no [Disc] section";
        return false;
    }
    long entries, sessions, scrambled = 0;
    if (!get_number(*disc, "TocEntries", 1, 1000, true, &entries, why) ||
        !get_number(*disc, "Sessions", 1, 99, true, &sessions, why) ||
        !get_number(*disc, "DataTracksScrambled", 0, 1, false, &scrambled, why)) {
        return false;
    }
    sheet->sessions = static_cast<int>(sessions);
    sheet->scrambled = static_cast<int>(scrambled);
    sheet->entries.assign(static_cast<size_t>(entries), CcdEntry());
    std::vector<bool> seen(static_cast<size_t>(entries), false);
    for (const Section& s : sections) {
        if ((s.word == "ENTRY" || s.word == "TRACK") && s.number < 0) {
            *why = "[" + s.title + "] has no number";
            return false;
        }
        if (s.word == "ENTRY") {
            if (s.number >= entries) {
                *why =
                    "[" + s.title + "] lies beyond the " + std::to_string(entries) + " entries [Disc] TocEntries gives";
                return false;
            }
            if (!read_entry(s, &sheet->entries[static_cast<size_t>(s.number)], why)) {
                return false;
            }
            seen[static_cast<size_t>(s.number)] = true;
        } else if (s.word == "TRACK") {
            if (s.number < 1 || s.number > 99) {
                *why = "[" + s.title + "] numbers no track (1 to 99)";
                return false;
            }
            CcdTrack track;
            if (!read_track(s, &track, why)) {
                return false;
            }
            auto at = sheet->tracks.begin();
            while (at != sheet->tracks.end() && at->number < track.number) {
                ++at;
            }
            sheet->tracks.insert(at, track);
        }
    }
    for (size_t n = 0; n < seen.size(); n++) {
        if (!seen[n]) {
            *why = "[Disc] TocEntries gives " + std::to_string(entries) + " entries, but [Entry " + std::to_string(n) +
                   "] is missing";
            return false;
        }
    }
    return true;
}
