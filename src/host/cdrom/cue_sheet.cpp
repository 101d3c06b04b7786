#include "host/cdrom/cue_sheet.h"

#include <stdio.h>
#include <string.h>

#include <libcue.h>

#include "host/cdrom/stderr_capture.h"

namespace {

const SectorFormat* format_of(enum TrackMode mode)
{
    switch (mode) {
    case MODE_AUDIO: return &SECTOR_AUDIO;
    case MODE_MODE1: return &SECTOR_MODE1_2048;
    case MODE_MODE1_RAW: return &SECTOR_MODE1_2352;
    case MODE_MODE2: return &SECTOR_MODE2_2336;
    case MODE_MODE2_FORM1: return &SECTOR_MODE2_2048;
    case MODE_MODE2_FORM2: return &SECTOR_MODE2_2324;
    case MODE_MODE2_FORM_MIX: return &SECTOR_MODE2_2332;
    case MODE_MODE2_RAW: return &SECTOR_MODE2_2352;
    }
    return nullptr;
}

// libcue's complaint in short: its first line (one "bad character" per
// byte it rejects), then "syntax error" when it gave up. Its "N:" prefixes
// are no line numbers, so they are dropped.
std::string libcue_verdict(const std::string& messages)
{
    std::string first = messages.substr(0, messages.find('\n'));
    const size_t colon = first.find(": ");
    if (colon != std::string::npos && first.find_first_not_of("0123456789") == colon)
        first.erase(0, colon + 2);
    if (first != "syntax error" && messages.find("syntax error") != std::string::npos)
        first += first.empty() ? "syntax error" : "; syntax error";
    return first;
}

struct ScannedTrack {
    int number;
    long pregap, postgap;
};

// libcue does not tell track numbers, and when a track has INDEX 00 it
// replaces the PREGAP length with the stored pregap; so these few lines are
// read here. Keywords are upper case, as libcue requires.
std::vector<ScannedTrack> scan_tracks(const char* text)
{
    std::vector<ScannedTrack> tracks;
    for (const char* line = text; *line;) {
        const char* next = strchr(line, '\n');
        std::string words(line, next ? (size_t)(next - line) : strlen(line));
        line = next ? next + 1 : line + words.size();
        char keyword[16];
        int n, m, s, f;
        if (sscanf(words.c_str(), " %15s", keyword) != 1)
            continue;
        if (strcmp(keyword, "TRACK") == 0 && sscanf(words.c_str(), " TRACK %d", &n) == 1) {
            tracks.push_back({n, 0, 0});
        } else if (!tracks.empty() && sscanf(words.c_str(), " %15s %d:%d:%d", keyword, &m, &s, &f) == 4
                   && m >= 0 && s >= 0 && f >= 0) {
            long frames = ((long)m * 60 + s) * 75 + f;
            if (strcmp(keyword, "PREGAP") == 0)
                tracks.back().pregap = frames;
            else if (strcmp(keyword, "POSTGAP") == 0)
                tracks.back().postgap = frames;
        }
    }
    return tracks;
}

bool read_tracks(Cd* cd, const std::vector<ScannedTrack>& scanned, CueSheet* sheet, std::string* why)
{
    int count = cd_get_ntrack(cd);
    if (count < 1) {
        *why = "the sheet holds no track";
        return false;
    }
    if ((size_t)count != scanned.size()) {
        *why = "libcue reads " + std::to_string(count) + " tracks where the sheet has "
            + std::to_string(scanned.size()) + " TRACK lines";
        return false;
    }
    for (int i = 0; i < count; i++) {
        Track* track = cd_get_track(cd, i + 1);
        CueTrack t;
        t.number = scanned[i].number;
        t.pregap = scanned[i].pregap;
        t.postgap = scanned[i].postgap;
        t.format = format_of(track_get_mode(track));
        t.index0 = track_get_index(track, 0);
        t.index1 = track_get_index(track, 1);
        const char* file = track_get_filename(track);
        std::string number = "track " + std::to_string(t.number);
        if (file == nullptr || *file == '\0') {
            *why = number + " lies in no FILE";
            return false;
        }
        if (t.format == nullptr) {
            *why = number + " has a track mode libcue does not name";
            return false;
        }
        if (t.index1 < 0) {
            *why = number + " has no INDEX 01";
            return false;
        }
        if (t.index0 > t.index1) {
            *why = number + " has its INDEX 00 after its INDEX 01";
            return false;
        }
        if (sheet->files.empty() || sheet->files.back() != file)
            sheet->files.push_back(file);
        t.file = (int)sheet->files.size() - 1;
        sheet->tracks.push_back(t);
    }
    return true;
}

}  // namespace

bool parse_cue_sheet(const char* text, CueSheet* sheet, std::string* why)
{
    StderrCapture capture;
    stderr_capture_begin(&capture);
    Cd* cd = cue_parse_string(text);
    std::string messages = stderr_capture_end(&capture);
    if (cd == nullptr) {
        const std::string verdict = libcue_verdict(messages);
        *why = "libcue cannot parse it" + (verdict.empty() ? "" : " (libcue: " + verdict + ")");
        return false;
    }
    bool ok = read_tracks(cd, scan_tracks(text), sheet, why);
    cd_delete(cd);
    return ok;
}
