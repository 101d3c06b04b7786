// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/cue/cue_sheet.h"

#include <strings.h>

#include "disc/sheet_number.h"

namespace {

// Words of one line: bare words, or "quoted" ones that may hold blanks.
bool split_words(const std::string& line, std::vector<std::string>* words)
{
    words->clear();
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            i++;
        }
        if (i == line.size()) {
            return true;
        }
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                return false;
            }
            words->push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t') {
                end++;
            }
            words->push_back(line.substr(i, end - i));
            i = end;
        }
    }
}

bool is(const std::string& word, const char* keyword)
{
    return strcasecmp(word.c_str(), keyword) == 0;
}

// mm:ss:ff in frames; -1 when it is not one.
long read_msf(const std::string& text)
{
    int64_t frames;
    std::string ignored;
    return read_sheet_msf(text, &frames, &ignored) ? static_cast<long>(frames) : -1;
}

const SectorFormat* format_named(const std::string& mode)
{
    static const SectorFormat* const formats[] = {&SECTOR_AUDIO,      &SECTOR_MODE1_2048, &SECTOR_MODE1_2352,
                                                  &SECTOR_MODE2_2048, &SECTOR_MODE2_2324, &SECTOR_MODE2_2332,
                                                  &SECTOR_MODE2_2336, &SECTOR_MODE2_2352};
    for (const SectorFormat* format : formats) {
        if (is(mode, format->name)) {
            return format;
        }
    }
    return nullptr;
}

// Keywords that describe the disc or a track but place no sector.
bool is_description(const std::string& keyword)
{
    static const char* const keywords[] = {"REM",      "CATALOG",  "CDTEXTFILE", "TITLE",     "PERFORMER", "SONGWRITER",
                                           "COMPOSER", "ARRANGER", "MESSAGE",    "ISRC",      "FLAGS",     "DISC_ID",
                                           "GENRE",    "UPC_EAN",  "TOC_INFO1",  "TOC_INFO2", "SIZE_INFO"};
    for (const char* k : keywords) {
        if (is(keyword, k)) {
            return true;
        }
    }
    return false;
}

struct Reader {
    CueSheet* sheet;
    std::string pending_file;  // the last FILE line's name, until a track uses it
    CueFileType pending_type = CUE_BINARY;
    bool have_file = false;

    bool line(const std::vector<std::string>& w, std::string* why)
    {
        const std::string& keyword = w[0];
        if (is(keyword, "FILE")) {
            return file(w, why);
        }
        if (is(keyword, "TRACK")) {
            return track(w, why);
        }
        if (is(keyword, "INDEX") || is(keyword, "PREGAP") || is(keyword, "POSTGAP")) {
            return timing(w, why);
        }
        if (is_description(keyword)) {
            return true;
        }
        *why = "'" + keyword + "' is no cue sheet keyword";
        return false;
    }

    bool file(const std::vector<std::string>& w, std::string* why)
    {
        if (w.size() != 3) {
            *why = "FILE needs a name and a type";
            return false;
        }
        if (is(w[2], "BINARY")) {
            pending_type = CUE_BINARY;
        } else if (is(w[2], "MOTOROLA")) {
            pending_type = CUE_MOTOROLA;
        } else if (is(w[2], "WAVE")) {
            pending_type = CUE_WAVE;
        } else if (is(w[2], "MP3") || is(w[2], "AIFF")) {
            *why = "'" + w[1] + "' is an " + w[2] + " file: tammix reads BINARY, MOTOROLA and WAVE files only";
            return false;
        } else {
            *why = "'" + w[2] + "' is no FILE type (BINARY, MOTOROLA, WAVE)";
            return false;
        }
        pending_file = w[1];
        for (char& c : pending_file) {
            if (c == '\\') {
                c = '/';
            }
        }
        have_file = true;
        return true;
    }

    bool track(const std::vector<std::string>& w, std::string* why)
    {
        if (!have_file) {
            *why = "TRACK before any FILE";
            return false;
        }
        int64_t number;
        if (w.size() != 3 || !read_sheet_number(w[1], 1, 99, &number)) {
            *why = "TRACK needs a number from 1 to 99 and a mode";
            return false;
        }
        if (!sheet->tracks.empty() && static_cast<int>(number) <= sheet->tracks.back().number) {
            *why = "track " + std::to_string(number) + " does not follow track " +
                   std::to_string(sheet->tracks.back().number);
            return false;
        }
        const SectorFormat* format = format_named(w[2]);
        if (format == nullptr) {
            *why = "'" + w[2] + "' is no track mode tammix reads";
            return false;
        }
        if (!pending_file.empty() || sheet->files.empty()) {
            sheet->files.push_back({pending_file, pending_type});
            pending_file.clear();
        }
        sheet->tracks.push_back(
            {static_cast<int>(number), static_cast<int>(sheet->files.size()) - 1, format, -1, -1, 0, 0});
        return true;
    }

    bool timing(const std::vector<std::string>& w, std::string* why)
    {
        if (sheet->tracks.empty()) {
            *why = w[0] + " outside a track";
            return false;
        }
        if (!pending_file.empty()) {
            *why = w[0] + " of track " + std::to_string(sheet->tracks.back().number) +
                   " follows a FILE line: a track whose indexes lie in two files is not read";
            return false;
        }
        CueTrack& t = sheet->tracks.back();
        const bool index = is(w[0], "INDEX");
        const long frames = read_msf(w.back());
        if (w.size() != (index ? 3u : 2u) || frames < 0) {
            *why = index ? "INDEX needs a number and mm:ss:ff" : w[0] + " needs mm:ss:ff";
            return false;
        }
        if (!index) {
            (is(w[0], "PREGAP") ? t.pregap : t.postgap) = frames;
            return true;
        }
        int64_t number;
        if (!read_sheet_number(w[1], 0, 99, &number)) {
            *why = "INDEX needs a number from 0 to 99";
            return false;
        }
        if (number == 0) {
            t.index0 = frames;
        } else if (number == 1) {
            t.index1 = frames;
        } else if (t.index1 < 0 || frames < t.index1) {
            *why = "INDEX " + w[1] + " lies before INDEX 01";
            return false;
        }
        return true;
    }
};

}  // namespace

bool parse_cue_sheet(const std::string& text, CueSheet* sheet, std::string* why)
{
    Reader reader;
    reader.sheet = sheet;
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::vector<std::string> words;
    for (int number = 1; start < text.size(); number++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string reason;
        if (!split_words(line, &words)) {
            reason = "a quoted name is not closed";
        } else if (!words.empty() && !reader.line(words, &reason) && reason.empty()) {
            reason = "it cannot be read";
        }
        if (!reason.empty()) {
            *why = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    if (sheet->tracks.empty()) {
        *why = "the sheet holds no track";
        return false;
    }
    for (const CueTrack& t : sheet->tracks) {
        const std::string name = "track " + std::to_string(t.number);
        if (t.index1 < 0) {
            *why = name + " has no INDEX 01";
            return false;
        }
        if (t.index0 > t.index1) {
            *why = name + " has its INDEX 00 after its INDEX 01";
            return false;
        }
    }
    return true;
}
