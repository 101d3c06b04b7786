// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/chd/chd_tracks.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "disc/chd/chd_map.h"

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
    char type[32], subtype[32], pregap_type[32] = "", pregap_subtype[32] = "NONE";
    int end = -1, fields;
    *track = ChdTrack();
    if (with_gaps) {
        fields = sscanf(text.c_str(),
                        "TRACK:%d TYPE:%31s SUBTYPE:%31s FRAMES:%d PREGAP:%d PGTYPE:%31s PGSUB:%31s "
                        "POSTGAP:%d%n",
                        &track->number, type, subtype, &track->frames, &track->pregap, pregap_type, pregap_subtype,
                        &track->postgap, &end);
        fields = fields == 8 ? 8 : -1;
    } else {
        fields = sscanf(text.c_str(), "TRACK:%d TYPE:%31s SUBTYPE:%31s FRAMES:%d%n", &track->number, type, subtype,
                        &track->frames, &end);
        fields = fields == 4 ? 8 : -1;
    }
    if (fields != 8 || end != static_cast<int>(text.size())) {
        *why = "its track metadata '" + text + "' is not in the form chdman writes";
        return false;
    }
    for (const TypeName& t : TYPES) {
        if (strcmp(type, t.name) == 0) {
            track->format = t.format;
        }
    }
    const std::string name = "track " + std::to_string(track->number);
    if (track->format == nullptr) {
        *why = name + " has the unknown type '" + type + "'";
        return false;
    }
    if (!known_subtype(subtype) || !known_subtype(pregap_subtype)) {
        *why = name + " has an unknown subcode type";
        return false;
    }
    track->pregap_stored = pregap_type[0] == 'V';
    if (track->number < 1 || track->number > MAX_TRACKS || track->pregap < 0 || track->postgap < 0 ||
        track->frames - (track->pregap_stored ? track->pregap : 0) < 1) {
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
        if (at + ENTRY_HEADER > static_cast<uint64_t>(file_size) ||
            chd_read_at(fd, head, ENTRY_HEADER, static_cast<int64_t>(at)) != ENTRY_HEADER) {
            *why = "its metadata runs past the end of the file (cut short?)";
            return false;
        }
        const uint32_t tag = get_be32(head);
        const uint32_t length = static_cast<uint32_t>(get_be(head + 5, 3));
        const uint64_t next = get_be(head + 8, 8);
        if (at + ENTRY_HEADER + length > static_cast<uint64_t>(file_size)) {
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
            if (length > MAX_TRACK_TEXT || chd_read_at(fd, text, length, static_cast<int64_t>(at + ENTRY_HEADER)) !=
                                               static_cast<ssize_t>(length)) {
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
    uint64_t frame = 0;  // the CHD frame of the track's first stored one
    for (size_t i = 0; i < tracks.size(); i++) {
        const ChdTrack& t = tracks[i];
        const int stored_pregap = t.pregap_stored ? t.pregap : 0;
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
        if (!add_extent(layout, &lsn, t.frames, static_cast<int>(i), 0, static_cast<int64_t>(frame * CHD_FRAME_SIZE),
                        why) ||
            !add_extent(layout, &lsn, t.postgap, static_cast<int>(i), -1, 0, why)) {
            return false;
        }
        laid.end = static_cast<int32_t>(lsn);
        layout->tracks.push_back(laid);
        frame += (static_cast<uint64_t>(t.frames) + 3) / 4 * 4;  // every track is padded to 4 frames
    }
    if (frame * CHD_FRAME_SIZE > header.logical_bytes) {
        *why = "its tracks need " + std::to_string(frame) + " frames, but it holds " +
               std::to_string(header.logical_bytes / CHD_FRAME_SIZE);
        return false;
    }
    layout->leadout = static_cast<int32_t>(lsn);
    return true;
}
