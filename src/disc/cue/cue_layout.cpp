// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/cue/cue_layout.h"

namespace {

// The frame of its file at which a track's sectors begin: its stored
// pregap (INDEX 00) when it has one, else its INDEX 01.
long region_start(const CueTrack& track)
{
    return track.index0 >= 0 ? track.index0 : track.index1;
}

std::string track_name(const CueTrack& track)
{
    return "track " + std::to_string(track.number);
}

}  // namespace

bool lay_out_cue(const CueSheet& sheet, DiscLayout* layout, std::string* why)
{
    const std::vector<CueTrack>& tracks = sheet.tracks;
    layout->extents.clear();
    layout->tracks.clear();
    // LSN 0 is the first frame of the first file, as libcdio numbers a
    // single-file image; track 1's own PREGAP lies before it.
    int64_t lsn = 0;
    int64_t byte = 0;  // where the current track's sectors begin in its file
    long frame = 0;    // the file's frame at that byte
    for (size_t i = 0; i < tracks.size(); i++) {
        const CueTrack& t = tracks[i];
        const bool last_in_file = i + 1 == tracks.size() || tracks[i + 1].file != t.file;
        const int64_t sector_size = t.format->size;
        if (i == 0 || tracks[i - 1].file != t.file) {
            byte = 0;  // the frames before a file's first index belong to its first track
            frame = 0;
        }
        int64_t count;
        if (!last_in_file) {
            const long end = region_start(tracks[i + 1]);
            if (end <= t.index1) {
                *why = track_name(tracks[i + 1]) + " starts at or before the INDEX 01 of " + track_name(t);
                return false;
            }
            count = end - frame;
        } else {
            // The last track of a file runs to its end; a sector cut short
            // still takes its place, and only reading it fails.
            const int64_t rest = layout->files[t.file].data_size - byte;
            if (rest <= static_cast<int64_t>(t.index1 - frame) * sector_size) {
                *why = "'" + layout->files[t.file].path + "' ends before " + track_name(t) + " begins";
                return false;
            }
            count = (rest + sector_size - 1) / sector_size;
        }
        LaidTrack laid;
        laid.number = t.number;
        laid.format = t.format;
        laid.file = t.file;
        laid.start = static_cast<int32_t>(lsn);
        if (i > 0 && !add_extent(layout, &lsn, t.pregap, static_cast<int>(i), -1, 0, why)) {
            return false;
        }
        laid.index1 = static_cast<int32_t>(lsn + (t.index1 - frame));
        if (!add_extent(layout, &lsn, count, static_cast<int>(i), t.file, byte, why)) {
            return false;
        }
        byte += count * sector_size;
        frame += static_cast<long>(count);
        if (!add_extent(layout, &lsn, t.postgap, static_cast<int>(i), -1, 0, why)) {
            return false;
        }
        laid.end = static_cast<int32_t>(lsn);
        layout->tracks.push_back(laid);
    }
    layout->leadout = static_cast<int32_t>(lsn);
    return true;
}
