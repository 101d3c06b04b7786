// SPDX-License-Identifier: GPL-3.0-or-later
// CloneCD sets: a control file (.ccd) copying the lead-in's table of
// contents, an image (.img) holding every sector of the disc as 2352 raw
// bytes from sector 0 on, and a subchannel file (.sub, 96 bytes a sector)
// that reading the user data does not need. The image is named by nothing
// but its base name, the control file's.
#include "disc/ccd/ccd_source.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "disc/ccd/ccd_sheet.h"
#include "disc/image_source.h"
#include "disc/open_file.h"
#include "disc/report.h"

namespace {

enum { RAW_SECTOR = 2352 };

// The file of the set with the given extension: the control file's name
// with its extension replaced, in the case of the control file's extension
// first (disc.ccd: disc.img, DISC.CCD: DISC.IMG), then in the other case.
// When neither exists, the first, for the message that says so.
std::string set_member(const std::string& path, const char* lower, const char* upper)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string base = has_extension ? path.substr(0, dot + 1) : path + ".";
    bool upper_case = has_extension;
    for (size_t i = dot + 1; has_extension && i < path.size(); i++) {
        upper_case = upper_case && !islower(static_cast<unsigned char>(path[i]));
    }
    const std::string first = base + (upper_case ? upper : lower);
    const std::string second = base + (upper_case ? lower : upper);
    struct stat st;
    return stat(first.c_str(), &st) != 0 && stat(second.c_str(), &st) == 0 ? second : first;
}

std::string hex(int value)
{
    char text[8];
    snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

std::string msf(const CcdEntry& e)
{
    char text[32];
    snprintf(text, sizeof text, "%02d:%02d:%02d", e.pmin, e.psec, e.pframe);
    return text;
}

// A track as the table of contents gives it.
struct TocTrack {
    int number;
    int control;
    long start;  // its INDEX 01
};

// Reads the track table and the lead-out out of the entries: only ADR 1
// entries (Q mode 1) place tracks; points 1..99 must come in ascending
// order, one for each track from the first to the last.
bool read_toc(const CcdSheet& sheet, std::vector<TocTrack>* toc, long* leadout, std::string* why)
{
    int first = -1, last = -1;
    bool have_leadout = false;
    for (const CcdEntry& e : sheet.entries) {
        const std::string name = "[Entry " + std::to_string(e.number) + "]";
        if (e.session != 1) {
            *why = name + " lies in session " + std::to_string(e.session) + "; only single-session discs are read";
            return false;
        }
        if (e.adr != 1) {
            continue;  // not a track's place (ADR 5: the next session's, ADR 2 and 3: codes)
        }
        if (e.point == 0xA0 || e.point == 0xA1) {
            int& number = e.point == 0xA0 ? first : last;
            if (number >= 0) {
                *why = name + " gives point " + hex(e.point) + " a second time";
                return false;
            }
            number = e.pmin;
            continue;
        }
        if (!(e.point >= 1 && e.point <= 99) && e.point != 0xA2) {
            *why = name + " has Point=" + hex(e.point) + ", which is neither a track (1 to 99) nor A0, A1 or A2";
            return false;
        }
        if (e.pmin > 99 || e.psec > 59 || e.pframe > 74) {
            *why = name + " gives PMin:PSec:PFrame " + msf(e) + ", which is no place on a disc";
            return false;
        }
        const long lba = (static_cast<long>(e.pmin) * 60 + e.psec) * 75 + e.pframe - 150;
        if (e.has_plba && e.plba != lba) {
            *why = name + " gives PLBA=" + std::to_string(e.plba) + ", but its PMin:PSec:PFrame " + msf(e) +
                   " is sector " + std::to_string(lba);
            return false;
        }
        if (e.point == 0xA2) {
            if (have_leadout) {
                *why = name + " gives point 0xA2 a second time";
                return false;
            }
            have_leadout = true;
            *leadout = lba;
            continue;
        }
        if (!toc->empty()) {
            const TocTrack& before = toc->back();
            std::string after = "track " + std::to_string(e.point) + " after track " + std::to_string(before.number);
            if (e.point <= before.number) {
                *why = "the entries are out of order: " + name + " gives " + after;
                return false;
            }
            if (e.point != before.number + 1) {
                *why = "the TOC skips track " + std::to_string(before.number + 1) + ": " + name + " gives " + after;
                return false;
            }
            if (lba <= before.start) {
                *why = name + " starts track " + std::to_string(e.point) + " at sector " + std::to_string(lba) +
                       ", not after track " + std::to_string(before.number) + " (sector " +
                       std::to_string(before.start) + ")";
                return false;
            }
        }
        toc->push_back({e.point, e.control, lba});
    }
    if (toc->empty()) {
        *why = "the TOC lists no track (no entry with Point 1 to 99)";
        return false;
    }
    if (!have_leadout) {
        *why = "the TOC has no lead-out (no entry with Point 0xA2)";
        return false;
    }
    if (first >= 0 && first != toc->front().number) {
        *why = "point 0xA0 names track " + std::to_string(first) + " the first, but the TOC begins with track " +
               std::to_string(toc->front().number);
        return false;
    }
    if (last >= 0 && last != toc->back().number) {
        *why = "point 0xA1 names track " + std::to_string(last) + " the last, but the TOC ends with track " +
               std::to_string(toc->back().number);
        return false;
    }
    if (*leadout <= toc->back().start) {
        *why = "the lead-out (sector " + std::to_string(*leadout) + ") does not lie after the start of track " +
               std::to_string(toc->back().number) + " (sector " + std::to_string(toc->back().start) + ")";
        return false;
    }
    return true;
}

const SectorFormat* format_of_mode(int mode)
{
    switch (mode) {
    case 0: return &SECTOR_AUDIO;
    case 1: return &SECTOR_MODE1_2352;
    case 2: return &SECTOR_MODE2_2352;
    }
    return nullptr;
}

const CcdTrack* find_track(const CcdSheet& sheet, int number)
{
    for (const CcdTrack& track : sheet.tracks) {
        if (track.number == number) {
            return &track;
        }
    }
    return nullptr;
}

// Places the tracks on the image: each from its INDEX 0 (or INDEX 1) to the
// next track's, the last to the lead-out, sector n at byte n * 2352.
bool lay_out_ccd(const CcdSheet& sheet, const std::string& image, int64_t image_size, DiscLayout* layout,
                 std::string* why)
{
    if (sheet.sessions != 1) {
        *why = "it holds " + std::to_string(sheet.sessions) + " sessions; only single-session discs are read";
        return false;
    }
    if (sheet.scrambled != 0) {
        *why = "its data tracks are stored scrambled (DataTracksScrambled=1)";
        return false;
    }
    std::vector<TocTrack> toc;
    long leadout = 0;
    if (!read_toc(sheet, &toc, &leadout, why)) {
        return false;
    }
    for (const CcdTrack& track : sheet.tracks) {
        if (track.number < toc.front().number || track.number > toc.back().number) {
            *why = "[TRACK " + std::to_string(track.number) + "] names a track the TOC does not list";
            return false;
        }
    }
    for (size_t i = 0; i < toc.size(); i++) {
        const TocTrack& t = toc[i];
        const std::string number = std::to_string(t.number);
        const std::string section = "[TRACK " + number + "]";
        const CcdTrack* track = find_track(sheet, t.number);
        if (track == nullptr) {
            *why = "track " + number + " has no [TRACK " + number + "] section";
            return false;
        }
        if (track->index1 < 0) {
            *why = section + " has no INDEX 1";
            return false;
        }
        if (track->index1 != t.start) {
            *why = section + " puts INDEX 1 at sector " + std::to_string(track->index1) +
                   ", but the TOC starts track " + number + " at sector " + std::to_string(t.start);
            return false;
        }
        LaidTrack laid;
        laid.number = t.number;
        laid.format = format_of_mode(track->mode);
        if (laid.format == nullptr) {
            *why = section + " has MODE=" + std::to_string(track->mode) + " (expected 0 for audio, 1 or 2)";
            return false;
        }
        const bool data = (t.control & 0x04) != 0;
        if (data != sector_is_data(*laid.format)) {
            *why = section + " gives MODE=" + std::to_string(track->mode) + ", but the TOC's Control " +
                   hex(t.control) + " marks track " + number + (data ? " a data track" : " an audio track");
            return false;
        }
        if (track->index0 > track->index1) {
            *why = section + " puts INDEX 0 after INDEX 1";
            return false;
        }
        laid.index1 = static_cast<int32_t>(t.start);
        laid.start = static_cast<int32_t>(track->index0 >= 0 ? track->index0 : track->index1);
        if (i == 0 && laid.start != 0) {
            *why = "track " + number + " begins at sector " + std::to_string(laid.start) +
                   ", but the image begins with sector 0";
            return false;
        }
        if (i > 0 && laid.start <= layout->tracks.back().index1) {
            *why = section + " puts INDEX 0 at sector " + std::to_string(laid.start) +
                   ", not after the INDEX 1 of track " + std::to_string(layout->tracks.back().number);
            return false;
        }
        if (i > 0) {
            layout->tracks.back().end = laid.start;
        }
        laid.file = 0;
        layout->tracks.push_back(laid);
    }
    layout->tracks.back().end = static_cast<int32_t>(leadout);
    if (image_size != static_cast<int64_t>(leadout) * RAW_SECTOR) {
        *why = "'" + image + "' holds " + std::to_string(image_size) + " bytes, not the " +
               std::to_string(static_cast<int64_t>(leadout) * RAW_SECTOR) + " (" + std::to_string(leadout) +
               " sectors of 2352 bytes) the lead-out says";
        return false;
    }
    int64_t lsn = 0;
    for (size_t i = 0; i < layout->tracks.size(); i++) {
        const LaidTrack& t = layout->tracks[i];
        if (!add_extent(layout, &lsn, t.end - t.start, static_cast<int>(i), 0,
                        static_cast<int64_t>(t.start) * RAW_SECTOR, why)) {
            return false;
        }
    }
    layout->leadout = static_cast<int32_t>(leadout);
    return true;
}

}  // namespace

bool holds_ccd_sheet(const FileHead& file, std::string*)
{
    const std::string& text = file.text;
    const size_t first = text.find_first_not_of(" \t\r\n", text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
    return first != std::string::npos && text.compare(first, 9, "[CloneCD]") == 0;
}

std::unique_ptr<DiscSource> open_ccd_source(const char* path, std::string* why)
{
    std::string text, reason;
    CcdSheet sheet;
    if (!read_sheet_file(path, "CloneCD control file", &text, &reason) || !parse_ccd_sheet(text, &sheet, &reason)) {
        *why = report_text("cannot open '%s': %s", path, reason.c_str());
        return nullptr;
    }
    const std::string image = set_member(path, "img", "IMG");
    int fd;
    int64_t size;
    if (!open_regular_file(image, &fd, &size, &reason)) {
        *why = report_text("cannot open '%s', the image of '%s': %s", image.c_str(), path, reason.c_str());
        return nullptr;
    }
    close(fd);
    DiscLayout layout;
    if (!lay_out_ccd(sheet, image, size, &layout, &reason)) {
        *why = report_text("cannot open '%s': %s", path, reason.c_str());
        return nullptr;
    }
    layout.files.push_back({image, 0, size});
    layout.held = {path, image};
    // The subchannel file is not read, but it is the set's as much as the
    // image is, and the output must not replace it either.
    const std::string subchannel = set_member(path, "sub", "SUB");
    struct stat st;
    if (stat(subchannel.c_str(), &st) == 0) {
        layout.held.push_back(subchannel);
        layout.subchannel = subchannel;
    }
    return open_layout_source(path, std::move(layout), why);
}
