// SPDX-License-Identifier: GPL-3.0-or-later
// cdrdao TOC images: the sheet parsed by toc_sheet, its tracks laid on
// sector numbers here the way `cdrdao show-toc` places them. Sector 0 is
// the first sector of track 1, anything before its START included.
#include "disc/toc/toc_source.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "disc/image_source.h"
#include "disc/open_file.h"
#include "disc/report.h"
#include "disc/sheet_words.h"
#include "disc/toc/toc_sheet.h"
#include "disc/wave_file.h"

namespace {

// More bytes than any track of a disc holds, and few enough to add up.
const int64_t MAX_TRACK_BYTES = static_cast<int64_t>(1) << 52;

std::string at_line(int line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

std::string msf(int64_t frames)
{
    char text[32];
    snprintf(text, sizeof text, "%02lld:%02d:%02d", static_cast<long long>(frames / 4500),
             static_cast<int>(frames / 75 % 60), static_cast<int>(frames % 75));
    return text;
}

struct Layout {
    const char* toc;     // path of the TOC, for messages
    std::string folder;  // the TOC's folder, "" or ending in '/'
    DiscLayout disc;
    std::vector<bool> waves;  // of each disc.files entry: read as WAVE
};

// The whole message of a statement that cannot be read as written.
std::string refusal(const Layout& out, int line, const std::string& what)
{
    return std::string("cannot open '") + out.toc + "': " + at_line(line, what);
}

// The index into disc.files of the file a piece names, opened once here to
// learn its size; -1, with the whole message in *why, when it cannot be
// opened.
int file_of(Layout* out, const TocPiece& piece, std::string* why)
{
    const std::string path = piece.file[0] == '/' ? piece.file : out->folder + piece.file;
    for (size_t i = 0; i < out->disc.files.size(); i++) {
        if (out->disc.files[i].path == path && out->waves[i] == piece.wave) {
            return static_cast<int>(i);
        }
    }
    ImageFile file;
    file.path = path;
    int fd;
    int64_t size;
    std::string reason;
    bool ok = open_regular_file(path, &fd, &size, &reason);
    if (ok) {
        file.data_size = size;
        ok = !piece.wave || find_wave_samples(fd, size, &file.data_start, &file.data_size, &reason);
        close(fd);
    }
    if (!ok) {
        *why = "cannot open '" + path + "', named on line " + std::to_string(piece.line) + " of '" + out->toc +
               "': " + reason;
        return -1;
    }
    out->disc.files.push_back(file);
    out->waves.push_back(piece.wave);
    bool held = false;
    for (const std::string& h : out->disc.held) {
        held = held || h == path;
    }
    if (!held) {
        out->disc.held.push_back(path);
    }
    return static_cast<int>(out->disc.files.size()) - 1;
}

// The bytes each piece of a track gives, from its file's size where it runs
// to the file's end. False, with the whole message in *why, when a file
// cannot give them.
bool piece_lengths(Layout* out, const TocTrack& track, std::vector<int64_t>* lengths, std::vector<int>* files,
                   std::string* why)
{
    for (const TocPiece& piece : track.pieces) {
        int file = -1;
        int64_t length = piece.length;
        if (!piece.zero) {
            file = file_of(out, piece, why);
            if (file < 0) {
                return false;
            }
            const ImageFile& f = out->disc.files[file];
            const int64_t rest = f.data_size - piece.offset;
            std::string short_by;
            if (rest <= 0) {
                short_by =
                    "'" + f.path + "' holds no bytes from byte " + std::to_string(piece.offset) + " of its data on";
            } else if (length > rest) {
                short_by = "'" + f.path + "' holds " + std::to_string(rest) + " bytes from byte " +
                           std::to_string(piece.offset) + " of its data on, fewer than the " + std::to_string(length) +
                           " asked for";
            }
            if (!short_by.empty()) {
                *why = refusal(*out, piece.line, short_by);
                return false;
            }
            if (length == 0) {
                length = rest;
            }
        }
        lengths->push_back(length);
        files->push_back(file);
    }
    return true;
}

// Lays one track after the sectors already laid: its pieces back to back
// as one stream of bytes cut into sectors of its mode, the last one padded.
// False, with the whole message in *why, when the track cannot be laid out
// or read as written.
bool lay_out_track(Layout* out, const TocTrack& track, int number, int64_t* lsn, std::string* why)
{
    std::vector<int64_t> lengths;
    std::vector<int> files;
    if (!piece_lengths(out, track, &lengths, &files, why)) {
        return false;
    }
    const int64_t block = track.format->size;
    const std::string name = "track " + std::to_string(number);
    int64_t total = 0, before_start = 0;
    for (size_t i = 0; i < lengths.size(); i++) {
        if (static_cast<int>(i) == track.start_after) {
            before_start = total;
        }
        if (lengths[i] > MAX_TRACK_BYTES - total) {
            *why = refusal(*out, track.pieces[i].line, name + " holds more bytes than any disc");
            return false;
        }
        total += lengths[i];
    }
    if (static_cast<int>(lengths.size()) == track.start_after) {
        before_start = total;
    }
    const int64_t sectors = (total + block - 1) / block;
    if (sectors == 0) {
        *why = refusal(*out, track.line, name + " holds no sectors");
        return false;
    }
    // Without START the track has no pregap; a START without a position
    // ends it at the next whole sector.
    int64_t start = 0;
    if (track.start.frames >= 0) {
        start = track.start.frames;
    } else if (track.start_after >= 0) {
        start = (before_start + block - 1) / block;
    }
    if (start >= sectors && (track.start.frames >= 0 || track.start_after >= 0)) {
        *why = refusal(*out, track.start.line,
                       "START " + msf(start) + " lies at or past the end of " + name + " (" + msf(sectors) + ")");
        return false;
    }
    for (const TocMark& index : track.indexes) {
        if (index.frames == 0 || start + index.frames >= sectors) {
            *why =
                refusal(*out, index.line,
                        "INDEX " + msf(index.frames) +
                            (index.frames == 0 ? " is the START of " + name : " lies at or past the end of " + name));
            return false;
        }
    }

    LaidTrack laid;
    laid.number = number;
    laid.format = track.format;
    laid.start = static_cast<int32_t>(*lsn);
    const int track_index = static_cast<int>(out->disc.tracks.size());
    // Sectors of a data track are read, so each must come whole from one
    // piece; audio sectors are never read, and only their count matters.
    const bool read = sector_is_data(*track.format);
    int64_t at = 0;
    for (size_t i = 0; i < lengths.size(); i++) {
        const TocPiece& piece = track.pieces[i];
        if (laid.file < 0) {
            laid.file = files[i];
        }
        if (read && at % block != 0) {
            *why = refusal(*out, piece.line,
                           "this data begins " + std::to_string(at % block) + " bytes into a sector of " + name +
                               ", whose sectors would then not come whole from one file");
            return false;
        }
        int64_t count, part = 0;
        if (read) {
            count = lengths[i] / block;
            part = lengths[i] % block != 0;
        } else {
            const int64_t end = i + 1 == lengths.size() ? sectors : (at + lengths[i]) / block;
            count = end - at / block;
        }
        std::string reason;
        if (!add_extent(&out->disc, lsn, count, track_index, files[i], piece.offset, &reason) ||
            !add_extent(&out->disc, lsn, part, track_index, -1, 0, &reason)) {  // a sector its file holds only part of
            *why = std::string("cannot open '") + out->toc + "': " + reason;
            return false;
        }
        at += lengths[i];
    }
    laid.index1 = static_cast<int32_t>(laid.start + start);
    laid.end = static_cast<int32_t>(*lsn);
    out->disc.tracks.push_back(laid);
    return true;
}

}  // namespace

bool holds_toc_file(const FileHead& file, std::string*)
{
    static const char* const toc_only[] = {"CD_DA",   "CD_ROM", "CD_ROM_XA", "DATAFILE", "AUDIOFILE",
                                           "SILENCE", "ZERO",   "START",     "CD_TEXT"};
    const std::vector<std::string> w = first_telling_line(file.text);
    if (w.empty()) {
        return false;
    }
    if (w[0].compare(0, 2, "//") == 0) {
        return true;
    }
    for (const char* k : toc_only) {
        if (strcmp(w[0].c_str(), k) == 0) {
            return true;
        }
    }
    if (strcasecmp(w[0].c_str(), "TRACK") == 0 && w.size() >= 2) {
        return !is_sheet_number(w[1]);
    }
    return strcasecmp(w[0].c_str(), "FILE") == 0 && w.size() >= 3;
}

std::unique_ptr<DiscSource> open_toc_source(const char* path, std::string* why)
{
    std::string text, reason;
    TocSheet sheet;
    if (!read_sheet_file(path, "TOC file", &text, &reason) || !parse_toc_sheet(text, &sheet, &reason)) {
        *why = report_text("cannot open '%s': %s", path, reason.c_str());
        return nullptr;
    }
    // File names are relative to the TOC's folder, never the current one.
    Layout out;
    out.toc = path;
    const char* slash = strrchr(path, '/');
    out.folder = slash ? std::string(path, static_cast<size_t>(slash - path + 1)) : "";
    out.disc.held.push_back(path);
    int64_t lsn = 0;
    for (size_t t = 0; t < sheet.tracks.size(); t++) {
        if (!lay_out_track(&out, sheet.tracks[t], static_cast<int>(t) + 1, &lsn, &reason)) {
            *why = report_text("%s", reason.c_str());
            return nullptr;
        }
    }
    out.disc.leadout = static_cast<int32_t>(lsn);
    return open_layout_source(path, std::move(out.disc), why);
}
