// SPDX-License-Identifier: GPL-3.0-or-later
// CUE/BIN images: the sheet read here, its files found as emulators find
// them, the sectors placed on them by cue_layout.
#include "disc/cue/cue_source.h"

#include <errno.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "disc/cue/cue_layout.h"
#include "disc/find_file.h"
#include "disc/image_source.h"
#include "disc/open_file.h"
#include "disc/report.h"
#include "disc/sheet_words.h"
#include "disc/wave_file.h"

namespace {

// Where the sectors of one sheet file lie: all of a BINARY file, the
// samples of a WAVE file.
bool place_file(const CueSheet& sheet, size_t index, const std::string& path, ImageFile* file, std::string* why)
{
    int fd;
    int64_t size;
    if (!open_regular_file(path, &fd, &size, why)) {
        return false;
    }
    file->path = path;
    file->data_start = 0;
    file->data_size = size;
    file->big_endian_audio = sheet.files[index].type == CUE_MOTOROLA;
    bool ok = true;
    if (sheet.files[index].type == CUE_WAVE) {
        ok = find_wave_samples(fd, size, &file->data_start, &file->data_size, why);
    }
    close(fd);
    for (const CueTrack& t : sheet.tracks) {
        if (ok && t.file == static_cast<int>(index) && sheet.files[index].type != CUE_BINARY &&
            sector_is_data(*t.format)) {
            *why = "track " + std::to_string(t.number) + " is " + t.format->name + ", but a " +
                   (sheet.files[index].type == CUE_WAVE ? "WAVE" : "MOTOROLA") + " file holds only audio";
            ok = false;
        }
    }
    return ok;
}

}  // namespace

bool holds_cue_sheet(const FileHead& file, std::string*)
{
    static const char* const cue_only[] = {"INDEX", "REM", "FLAGS", "CDTEXTFILE", "PERFORMER", "SONGWRITER"};
    static const char* const file_types[] = {"BINARY", "MOTOROLA", "WAVE", "MP3", "AIFF"};
    const std::vector<std::string> w = first_telling_line(file.text);
    if (w.empty()) {
        return false;
    }
    for (const char* k : cue_only) {
        if (strcasecmp(w[0].c_str(), k) == 0) {
            return true;
        }
    }
    if (strcasecmp(w[0].c_str(), "TRACK") == 0 && w.size() >= 2) {
        return is_sheet_number(w[1]);
    }
    if (strcasecmp(w[0].c_str(), "FILE") == 0 && w.size() >= 3) {
        for (const char* type : file_types) {
            if (strcasecmp(w.back().c_str(), type) == 0) {
                return true;
            }
        }
    }
    return false;
}

std::unique_ptr<DiscSource> open_cue_source(const char* path, std::string* why)
{
    CueSheet sheet;
    std::string text, reason;
    if (!read_sheet_file(path, "cue sheet", &text, &reason) || !parse_cue_sheet(text, &sheet, &reason)) {
        *why = report_text("cannot open '%s': %s", path, reason.c_str());
        return nullptr;
    }
    // FILE names are relative to the sheet's folder.
    const char* slash = strrchr(path, '/');
    const std::string folder = slash ? std::string(path, static_cast<size_t>(slash - path + 1)) : "";
    DiscLayout disc;
    disc.held.push_back(path);
    for (size_t i = 0; i < sheet.files.size(); i++) {
        std::string file_path;
        ImageFile file;
        if (!find_named_file(folder, sheet.files[i].name, &file_path, &reason) ||
            !place_file(sheet, i, file_path, &file, &reason)) {
            *why = report_text("cannot open '%s', named in '%s': %s", file_path.c_str(), path, reason.c_str());
            return nullptr;
        }
        disc.files.push_back(file);
        disc.held.push_back(file_path);
    }
    if (!lay_out_cue(sheet, &disc, &reason)) {
        *why = report_text("cannot open '%s': %s", path, reason.c_str());
        return nullptr;
    }
    return open_layout_source(path, std::move(disc), why);
}
