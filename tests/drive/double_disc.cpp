// SPDX-License-Identifier: GPL-3.0-or-later
#include "double_disc.h"

#include <errno.h>
#include <string.h>

namespace {

enum { RAW_SECTOR = 2352, USER_DATA = 2048 };

// The directory part of path, with its slash; "" when it has none.
std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

bool open_double_disc(const char* cue_path, DoubleDisc* disc, std::string* why)
{
    FILE* cue = fopen(cue_path, "r");
    if (cue == nullptr) {
        *why = std::string("cannot open the sheet: ") + strerror(errno);
        return false;
    }
    std::string bin_name;
    char line[512];
    while (fgets(line, sizeof line, cue) != nullptr) {
        char word[512];
        int number = 0;
        int m = 0;
        int s = 0;
        int f = 0;
        if (sscanf(line, " FILE \"%511[^\"]\"", word) == 1) {
            if (!bin_name.empty()) {
                *why = "the sheet names more than one file";
                fclose(cue);
                return false;
            }
            bin_name = word;
        } else if (sscanf(line, " TRACK %d %511s", &number, word) == 2) {
            const std::string mode = word;
            if (mode != "AUDIO" && mode != "MODE1/2352" && mode != "MODE2/2352") {
                *why = "track mode " + mode + " is not raw";
                fclose(cue);
                return false;
            }
            disc->tracks.push_back({number, mode == "AUDIO", mode == "MODE2/2352", -1, -1});
        } else if (sscanf(line, " INDEX %d %d:%d:%d", &number, &m, &s, &f) == 4 && !disc->tracks.empty()) {
            DoubleTrack& track = disc->tracks.back();
            const int32_t sector = (m * 60 + s) * 75 + f;
            if (number == 0 || (number == 1 && track.first < 0)) {
                track.first = sector;
            }
            if (number == 1) {
                track.start = sector;
            }
        }
    }
    fclose(cue);
    if (bin_name.empty() || disc->tracks.empty()) {
        *why = "the sheet names no file or no track";
        return false;
    }
    disc->bin = fopen((folder_of(cue_path) + bin_name).c_str(), "rb");
    if (disc->bin == nullptr || fseek(disc->bin, 0, SEEK_END) != 0) {
        *why = "cannot open " + bin_name + ": " + strerror(errno);
        return false;
    }
    disc->leadout = static_cast<int32_t>(ftell(disc->bin) / RAW_SECTOR);
    return true;
}

const DoubleTrack* track_at(const DoubleDisc& disc, int32_t lsn)
{
    const DoubleTrack* found = nullptr;
    for (const DoubleTrack& track : disc.tracks) {
        if (track.first <= lsn) {
            found = &track;
        }
    }
    return lsn < disc.leadout ? found : nullptr;
}

bool cooked_sector(const DoubleDisc& disc, int32_t lsn, uint8_t out[2048])
{
    const DoubleTrack* track = track_at(disc, lsn);
    if (track == nullptr || track->audio) {
        return false;
    }
    uint8_t raw[RAW_SECTOR];
    if (fseek(disc.bin, static_cast<long>(lsn) * RAW_SECTOR, SEEK_SET) != 0 ||
        fread(raw, RAW_SECTOR, 1, disc.bin) != 1) {
        return false;
    }
    static const uint8_t sync[12] = {0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0};
    if (memcmp(raw, sync, sizeof sync) != 0) {
        return false;
    }
    if (raw[15] == 1) {
        memcpy(out, raw + 16, USER_DATA);
        return true;
    }
    if (raw[15] == 2 && (raw[18] & 0x20) == 0) {
        memcpy(out, raw + 24, USER_DATA);
        return true;
    }
    return false;
}
