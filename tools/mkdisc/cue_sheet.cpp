// SPDX-License-Identifier: GPL-3.0-or-later
#include "cue_sheet.h"

#include <cstdio>

std::string msf(int64_t sectors)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(sectors / 4500),
                  static_cast<int>(sectors / 75 % 60), static_cast<int>(sectors % 75));
    return text;
}

namespace {

// The track modes as the disc library's sector formats name them, the
// names its cue reader takes.
const char* mode_name(DataMode mode)
{
    switch (mode) {
    case DataMode::mode1_2352: return SECTOR_MODE1_2352.name;
    case DataMode::mode1_2048: return SECTOR_MODE1_2048.name;
    case DataMode::mode2_form1: return SECTOR_MODE2_2352.name;
    }
    return SECTOR_MODE1_2352.name;
}

std::string file_line(const std::string& name)
{
    return "FILE \"" + name + "\" BINARY\n";
}

}  // namespace

bool cue_file_name_ok(const std::string& name)
{
    if (name.empty()) {
        return false;
    }
    for (unsigned char c : name) {
        if (c == '"' || c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

std::string cue_sheet_text(const DiscLayout& layout, DataMode mode, bool split,
                           const std::vector<std::string>& bin_names)
{
    std::string text;
    if (!split) {
        text += file_line(bin_names[0]);
    }
    // Sectors before the current track that no file holds (PREGAP lines):
    // a single BIN's positions run that far behind the LSNs.
    int64_t unstored = 0;
    for (size_t i = 0; i < layout.tracks.size(); ++i) {
        const Track& t = layout.tracks[i];
        if (split) {
            text += file_line(bin_names[i]);
        }
        char head[32];
        std::snprintf(head, sizeof head, "  TRACK %02d ", t.number);
        text += head;
        text += t.audio ? SECTOR_AUDIO.name : mode_name(mode);
        text += "\n";
        int64_t index01 = split ? 0 : t.start - unstored;
        if (t.pregap > 0 && !t.pregap_stored) {
            text += "    PREGAP " + msf(t.pregap) + "\n";
            unstored += t.pregap;
            if (!split) {
                index01 -= t.pregap;
            }
        } else if (t.pregap > 0) {
            if (split) {
                index01 = t.pregap;
            }
            text += "    INDEX 00 " + msf(index01 - t.pregap) + "\n";
        }
        text += "    INDEX 01 " + msf(index01) + "\n";
    }
    return text;
}
