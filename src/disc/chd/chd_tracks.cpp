// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/chd/chd_tracks.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "disc/chd/chd_map.h"
#include "disc/checked_math.h"
#include "disc/sheet_number.h"

namespace {

enum { ENTRY_HEADER = 16, MAX_TRACK_TEXT = 256, MAX_ENTRIES = 4096, MAX_TRACKS = 99 };

const uint32_t TAG_CHT2 = 0x43485432, TAG_CHTR = 0x43485452, TAG_CHCD = 0x43484344, TAG_CHGD = 0x43484744,
               TAG_CHGT = 0x43484754;

struct TypeName {
    const char* name;
    const SectorFormat* format;
};

// The TYPE words, and how the CHD stores each type's sectors at the start
// of a frame.
const TypeName TYPES[] = {
    {"MODE1", &SECTOR_MODE1_2048},       {"MODE1_RAW", &SECTOR_MODE1_2352},
    {"MODE2", &SECTOR_MODE2_2336},       {"MODE2_FORM1", &SECTOR_MODE2_2048},
    {"MODE2_FORM2", &SECTOR_MODE2_2324}, {"MODE2_FORM_MIX", &SECTOR_MODE2_2336},
    {"MODE2_RAW", &SECTOR_MODE2_2352},   {"AUDIO", &SECTOR_AUDIO},
};

bool known_subtype(const char* s)
{
    return strcmp(s, "RW") == 0 || strcmp(s, "RW_RAW") == 0 || strcmp(s, "NONE") == 0;
}

}  // namespace

bool parse_chd_track(const std::string& text, bool with_gaps, ChdTrack* track, std::string* why)
{
    // The fields in the order chdman writes them, one space apart; the
    // older form ends after FRAMES.
    static const char* const KEYS[] = {"TRACK", "TYPE", "SUBTYPE", "FRAMES", "PREGAP", "PGTYPE", "PGSUB", "POSTGAP"};
    const size_t count = with_gaps ? 8 : 4;
    std::string value[8] = {"", "", "", "", "0", "", "NONE", "0"};
    *track = ChdTrack();
    size_t at = 0;
    for (size_t k = 0; k < count; k++) {
        const size_t key_size = strlen(KEYS[k]);
        const size_t end = k + 1 < count ? text.find(' ', at) : text.size();
        if (end == std::string::npos || text.compare(at, key_size, KEYS[k]) != 0 || text[at + key_size] != ':') {
            *why = "its track metadata '" + text + "' is not in the form chdman writes";
            return false;
        }
        value[k] = text.substr(at + key_size + 1, end - at - key_size - 1);
        at = end + 1;
    }
    const struct {
        int field;
        int64_t min, max;
        int* out;
    } numbers[] = {{0, 1, MAX_TRACKS, &track->number},
                   {3, 0, CHD_MAX_FRAMES, &track->frames},
                   {4, 0, CHD_MAX_FRAMES, &track->pregap},
                   {7, 0, CHD_MAX_FRAMES, &track->postgap}};
    for (const auto& n : numbers) {
        int64_t number;
        if (!read_sheet_number(value[n.field], n.min, n.max, &number)) {
            *why = "its track metadata '" + text + "' gives " + KEYS[n.field] + ":" + value[n.field] +
                   ", not a number from " + std::to_string(n.min) + " to " + std::to_string(n.max);
            return false;
        }
        *n.out = static_cast<int>(number);
    }
    for (const TypeName& t : TYPES) {
        if (value[1] == t.name) {
            track->format = t.format;
        }
    }
    const std::string name = "track " + std::to_string(track->number);
    if (track->format == nullptr) {
        *why = name + " has the unknown type '" + value[1] + "'";
        return false;
    }
    if (!known_subtype(value[2].c_str()) || !known_subtype(value[6].c_str())) {
        *why = name + " has an unknown subcode type";
        return false;
    }
    track->pregap_stored = value[5][0] == 'V';
    if (track->frames - (track->pregap_stored ? track->pregap : 0) < 1) {
        *why = "its track metadata '" + text + "' is not possible";
        return false;
    }
    return true;
}

bool read_chd_tracks(int fd, int64_t file_size, const ChdHeader& header, std::vector<ChdTrack>* tracks,
                     std::string* why)
{
    std::vector<ChdTrack> current, older;  // CHT2 and CHTR entries
    uint64_t at = header.meta_offset;
    int entries = 0;
    while (at != 0) {
        uint8_t head[ENTRY_HEADER];
        if (++entries > MAX_ENTRIES) {
            *why = "its metadata chain does not end";
            return false;
        }
        // The entry's header and its text must lie inside the file.
        int64_t start, text_end;
        if (!checked_signed(at, &start) || !checked_add(start, ENTRY_HEADER, &text_end) || text_end > file_size ||
            chd_read_at(fd, head, ENTRY_HEADER, start) != ENTRY_HEADER) {
            *why = "its metadata runs past the end of the file (cut short?)";
            return false;
        }
        const uint32_t tag = get_be32(head);
        const uint32_t length = static_cast<uint32_t>(get_be(head + 5, 3));
        const uint64_t next = get_be(head + 8, 8);
        if (!checked_add(text_end, length, &text_end) || text_end > file_size) {
            *why = "its metadata runs past the end of the file (cut short?)";
            return false;
        }
        if (tag == TAG_CHGD || tag == TAG_CHGT) {
            *why = "it is a GD-ROM image, not a CD-ROM";
            return false;
        }
        if (tag == TAG_CHCD) {
            *why = "its tracks are in the oldest binary form (CHCD), which is not read";
            return false;
        }
        if (tag == TAG_CHT2 || tag == TAG_CHTR) {
            char text[MAX_TRACK_TEXT + 1] = {0};
            if (length > MAX_TRACK_TEXT ||
                chd_read_at(fd, text, length, start + ENTRY_HEADER) != static_cast<ssize_t>(length)) {
                *why = "its track metadata cannot be read";
                return false;
            }
            ChdTrack track;
            if (!parse_chd_track(std::string(text, strnlen(text, length)), tag == TAG_CHT2, &track, why)) {
                return false;
            }
            (tag == TAG_CHT2 ? current : older).push_back(track);
        }
        at = next;
    }
    *tracks = current.empty() ? older : current;
    if (tracks->empty()) {
        *why = "it holds no CD track metadata: not a CD-ROM image";
        return false;
    }
    std::sort(tracks->begin(), tracks->end(), [](const ChdTrack& a, const ChdTrack& b) { return a.number < b.number; });
    for (size_t i = 0; i < tracks->size(); i++) {
        if ((*tracks)[i].number != static_cast<int>(i) + 1) {
            *why = "its tracks are not numbered 1 to " + std::to_string(tracks->size());
            return false;
        }
    }
    return true;
}

bool lay_out_chd(const std::vector<ChdTrack>& tracks, const ChdHeader& header, const std::string& path,
                 DiscLayout* layout, std::string* why)
{
    *layout = DiscLayout();
    layout->files.push_back({path, 0, static_cast<int64_t>(header.logical_bytes)});
    layout->held.push_back(path);
    int64_t lsn = 0;
    int64_t frame = 0;  // the CHD frame of the track's first stored one
    const int64_t frames_held = static_cast<int64_t>(header.logical_bytes / CHD_FRAME_SIZE);
    for (size_t i = 0; i < tracks.size(); i++) {
        const ChdTrack& t = tracks[i];
        const int stored_pregap = t.pregap_stored ? t.pregap : 0;
        // Every track is padded to 4 frames; its frames must all lie in
        // the CHD's data, so that every hunk they name is in its map.
        int64_t next_frame;
        if (!checked_add(frame, (static_cast<int64_t>(t.frames) + 3) / 4 * 4, &next_frame) ||
            next_frame > frames_held) {
            *why = "its tracks need more frames than the " + std::to_string(frames_held) + " it holds (track " +
                   std::to_string(t.number) + " ends past them)";
            return false;
        }
        LaidTrack laid;
        laid.number = t.number;
        laid.format = t.format;
        laid.start = static_cast<int32_t>(lsn);
        laid.file = 0;
        // Track 1's pregap not in the file lies before sector 0, as in
        // the sheet's own numbering.
        if (i > 0 && !add_extent(layout, &lsn, t.pregap - stored_pregap, static_cast<int>(i), -1, 0, why)) {
            return false;
        }
        laid.index1 = static_cast<int32_t>(lsn + stored_pregap);
        if (!add_extent(layout, &lsn, t.frames, static_cast<int>(i), 0, frame * CHD_FRAME_SIZE, why) ||
            !add_extent(layout, &lsn, t.postgap, static_cast<int>(i), -1, 0, why)) {
            return false;
        }
        laid.end = static_cast<int32_t>(lsn);
        layout->tracks.push_back(laid);
        frame = next_frame;
    }
    layout->leadout = static_cast<int32_t>(lsn);
    return true;
}
