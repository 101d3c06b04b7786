// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixput/output_sheet.h"

#include <stdio.h>

namespace {

enum { FRAMES_PER_SECOND = 75, SECONDS_PER_MINUTE = 60 };

std::string msf(int64_t frames)
{
    char text[32];
    snprintf(text, sizeof text, "%02lld:%02lld:%02lld",
             static_cast<long long>(frames / (FRAMES_PER_SECOND * SECONDS_PER_MINUTE)),
             static_cast<long long>(frames / FRAMES_PER_SECOND % SECONDS_PER_MINUTE),
             static_cast<long long>(frames % FRAMES_PER_SECOND));
    return text;
}

// The track mode as a cue sheet writes it.
const char* mode_word(const SectorFormat* format)
{
    return format == &SECTOR_MODE2_FORMLESS ? "MODE2/2336" : format->name;
}

}  // namespace

OutputPlan plan_output(const DiscLayout& layout)
{
    OutputPlan plan;
    plan.written.assign(layout.extents.size(), true);
    plan.iso = layout.tracks.size() == 1 && layout.tracks[0].format->size == SECTOR_MODE1_2048.size;
    for (size_t t = 0; t < layout.tracks.size(); t++) {
        const LaidTrack& track = layout.tracks[t];
        std::vector<size_t> own;
        for (size_t e = 0; e < layout.extents.size(); e++) {
            if (layout.extents[e].track == static_cast<int>(t)) {
                own.push_back(e);
            }
        }
        // A leading gap before INDEX 01 becomes a PREGAP line (track 1's
        // first sector is sector 0 of the file either way), a trailing
        // one after the last stored sector a POSTGAP line.
        SheetTrack sheet;
        sheet.number = track.number;
        sheet.format = track.format;
        size_t first = 0;
        while (t > 0 && first < own.size() && layout.extents[own[first]].file < 0 &&
               layout.extents[own[first]].first + layout.extents[own[first]].count <= track.index1) {
            sheet.pregap += layout.extents[own[first]].count;
            plan.written[own[first]] = false;
            first++;
        }
        size_t last = own.size();
        while (last > first && layout.extents[own[last - 1]].file < 0 &&
               layout.extents[own[last - 1]].first >= track.index1) {
            last--;
            sheet.postgap += layout.extents[own[last]].count;
            plan.written[own[last]] = false;
        }
        const int64_t file_start = plan.file_sectors;
        const int32_t stored_from = first < own.size() ? layout.extents[own[first]].first : track.index1;
        sheet.index1 = file_start + (track.index1 - stored_from);
        if (track.index1 > stored_from) {
            sheet.index0 = file_start;
        }
        for (size_t i = first; i < last; i++) {
            plan.file_sectors += layout.extents[own[i]].count;
        }
        plan.tracks.push_back(sheet);
    }
    return plan;
}

std::string output_cue_text(const OutputPlan& plan, const std::string& data_name)
{
    std::string text = "FILE \"" + data_name + "\" BINARY\n";
    for (const SheetTrack& track : plan.tracks) {
        char number[8];
        snprintf(number, sizeof number, "%02d", track.number);
        text += std::string("  TRACK ") + number + " " + mode_word(track.format) + "\n";
        if (track.pregap > 0) {
            text += "    PREGAP " + msf(track.pregap) + "\n";
        }
        if (track.index0 >= 0) {
            text += "    INDEX 00 " + msf(track.index0) + "\n";
        }
        text += "    INDEX 01 " + msf(track.index1) + "\n";
        if (track.postgap > 0) {
            text += "    POSTGAP " + msf(track.postgap) + "\n";
        }
    }
    return text;
}
