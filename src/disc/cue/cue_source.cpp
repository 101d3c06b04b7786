// SPDX-License-Identifier: GPL-3.0-or-later
// CUE/BIN images: the sheet read here, its files found as emulators find
// them, the sectors placed on them by cue_layout.
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "disc/cue/cue_layout.h"
#include "disc/disc_source.h"
#include "disc/find_file.h"
#include "disc/image_source.h"
#include "disc/open_file.h"
#include "disc/report.h"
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

std::unique_ptr<DiscSource> open_cue_source(const char* path)
{
    CueSheet sheet;
    std::string text, why;
    if (!read_sheet_file(path, "cue sheet", &text, &why) || !parse_cue_sheet(text, &sheet, &why)) {
        cdrom_report("cannot open '%s': %s", path, why.c_str());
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
        if (!find_named_file(folder, sheet.files[i].name, &file_path, &why) ||
            !place_file(sheet, i, file_path, &file, &why)) {
            cdrom_report("cannot open '%s', named in '%s': %s", file_path.c_str(), path, why.c_str());
            return nullptr;
        }
        disc.files.push_back(file);
        disc.held.push_back(file_path);
    }
    if (!lay_out_cue(sheet, &disc, &why)) {
        cdrom_report("cannot open '%s': %s", path, why.c_str());
        return nullptr;
    }
    return open_layout_source(path, std::move(disc));
}
