// SPDX-License-Identifier: GPL-3.0-or-later
// Nero disc-at-once images: the sectors of every track, its pregap
// included, stored one after the other from the file's start (the first
// track's 150-sector pregap before sector 0 too), then the chunks that say
// where each track lies on the disc and in the file.
#include "disc/nrg/nrg_source.h"

#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include "disc/checked_math.h"
#include "disc/image_source.h"
#include "disc/nrg/nrg_chunks.h"
#include "disc/open_file.h"
#include "disc/report.h"

namespace {

enum { LEADOUT_TRACK = 0xAA, DATA_CONTROL = 0x4 };

// Nero's codes of a track's sectors in the DAOX chunk.
enum {
    NRG_MODE1 = 0x00,        // Mode 1, 2048 bytes
    NRG_MODE2_FORM1 = 0x02,  // Mode 2 Form 1, 2048 bytes
    NRG_MODE2 = 0x03,        // Mode 2, 2336 bytes
    NRG_MODE1_RAW = 0x05,    // Mode 1, 2352 bytes
    NRG_MODE2_RAW = 0x06,    // Mode 2, 2352 bytes
    NRG_AUDIO = 0x07,        // audio, 2352 bytes
};

// A track as the cue points place it on the disc.
struct CuedTrack {
    int control = -1;
    int64_t index0 = INT64_MIN;  // none yet
    int64_t index1 = INT64_MIN;
};

bool place_tracks(const NrgChunks& chunks, std::vector<CuedTrack>* cued, int64_t* leadout, std::string* why)
{
    const int first = chunks.first_track;
    const int last = first + static_cast<int>(chunks.tracks.size()) - 1;
    cued->assign(chunks.tracks.size(), CuedTrack());
    *leadout = INT64_MIN;
    for (const NrgCue& cue : chunks.cues) {
        if (cue.track == LEADOUT_TRACK) {
            *leadout = cue.lsn;
            continue;
        }
        if (cue.track == 0) {
            continue;  // the lead-in
        }
        if (cue.track < first || cue.track > last) {
            *why = "its CUEX chunk names track " + std::to_string(cue.track) + ", but its DAOX chunk holds tracks " +
                   std::to_string(first) + " to " + std::to_string(last);
            return false;
        }
        CuedTrack& track = (*cued)[cue.track - first];
        if (cue.index == 0 || cue.index == 1) {
            (cue.index == 0 ? track.index0 : track.index1) = cue.lsn;
        }
        track.control = cue.control;
    }
    if (*leadout == INT64_MIN) {
        *why = "its CUEX chunk has no lead-out (track AA)";
        return false;
    }
    int64_t before = INT64_MIN;
    for (size_t i = 0; i < cued->size(); i++) {
        CuedTrack& track = (*cued)[i];
        const std::string number = std::to_string(first + static_cast<int>(i));
        if (track.index1 == INT64_MIN) {
            *why = "its CUEX chunk gives track " + number + " no INDEX 01";
            return false;
        }
        if (track.index0 == INT64_MIN) {
            track.index0 = track.index1;
        }
        if (track.index0 > track.index1 || track.index0 < before) {
            *why =
                "its CUEX chunk puts track " + number + " at sector " + std::to_string(track.index0) + ", out of order";
            return false;
        }
        before = track.index1 + 1;
    }
    if (*leadout < before) {
        *why = "its CUEX chunk puts the lead-out at sector " + std::to_string(*leadout) + ", before the last track";
        return false;
    }
    return true;
}

// The sector format of a track: Nero's code, the sector size and, for raw
// data sectors, the mode their header carries.
const SectorFormat* track_format(const NrgDaoTrack& dao, bool data, int header_mode, std::string* why)
{
    if (!data) {
        if (dao.sector_size == 2352 && dao.mode == NRG_AUDIO) {
            return &SECTOR_AUDIO;
        }
    } else if (dao.sector_size == 2048 && dao.mode == NRG_MODE1) {
        return &SECTOR_MODE1_2048;
    } else if (dao.sector_size == 2048 && dao.mode == NRG_MODE2_FORM1) {
        return &SECTOR_MODE2_2048;
    } else if (dao.sector_size == 2336 && dao.mode == NRG_MODE2) {
        return &SECTOR_MODE2_2336;
    } else if (dao.sector_size == 2352 && dao.mode != NRG_AUDIO) {
        // Some writers give raw data tracks code 0: the header says.
        const int mode = dao.mode == NRG_MODE1_RAW ? 1 : dao.mode == NRG_MODE2_RAW ? 2 : header_mode;
        if (mode == 1 || mode == 2) {
            return mode == 1 ? &SECTOR_MODE1_2352 : &SECTOR_MODE2_2352;
        }
    }
    *why = std::string(data ? "a data" : "an audio") + " track of " + std::to_string(dao.sector_size) +
           "-byte sectors with Nero's mode code " + std::to_string(dao.mode) + ", which tammix does not read";
    return nullptr;
}

// The mode byte of the raw sector at offset, 0 when it cannot be read.
int header_mode(int fd, int64_t offset)
{
    uint8_t header[SECTOR_MODE_BYTE + 1];
    size_t got = 0;
    std::string ignored;
    if (!read_file_at(fd, offset, header, sizeof header, &got, &ignored) || got != sizeof header ||
        memcmp(header, SECTOR_SYNC, SECTOR_SYNC_SIZE) != 0) {
        return 0;
    }
    return header[SECTOR_MODE_BYTE];
}

bool lay_out_nrg(int fd, const NrgChunks& chunks, DiscLayout* layout, std::string* why)
{
    std::vector<CuedTrack> cued;
    int64_t leadout = 0;
    if (!place_tracks(chunks, &cued, &leadout, why)) {
        return false;
    }
    int64_t lsn = 0;
    for (size_t i = 0; i < cued.size(); i++) {
        const NrgDaoTrack& dao = chunks.tracks[i];
        const int number = chunks.first_track + static_cast<int>(i);
        const std::string track = "track " + std::to_string(number);
        const int64_t end = i + 1 < cued.size() ? cued[i + 1].index0 : leadout;
        if (!(dao.index0 <= dao.index1 && dao.index1 <= dao.end && dao.end <= chunks.chain_start)) {
            *why = "its DAOX chunk puts " + track + " at bytes " + std::to_string(dao.index0) + ", " +
                   std::to_string(dao.index1) + " and " + std::to_string(dao.end) +
                   ", out of order or past the sectors, which end at byte " + std::to_string(chunks.chain_start);
            return false;
        }
        const bool data = (cued[i].control & DATA_CONTROL) != 0;
        const SectorFormat* format = track_format(dao, data, header_mode(fd, dao.index1), why);
        if (format == nullptr) {
            *why = track + " is " + *why;
            return false;
        }
        int64_t pregap_bytes = 0, track_bytes = 0;
        if (!checked_mul(cued[i].index1 - cued[i].index0, dao.sector_size, &pregap_bytes) ||
            !checked_mul(end - cued[i].index1, dao.sector_size, &track_bytes) ||
            pregap_bytes != dao.index1 - dao.index0 || track_bytes != dao.end - dao.index1) {
            *why = "its DAOX chunk stores " + track + " in " + std::to_string(dao.index1 - dao.index0) + " + " +
                   std::to_string(dao.end - dao.index1) + " bytes, not the " +
                   std::to_string(cued[i].index1 - cued[i].index0) + " + " + std::to_string(end - cued[i].index1) +
                   " sectors of " + std::to_string(dao.sector_size) + " bytes its CUEX chunk gives it";
            return false;
        }
        // The disc's sectors begin at 0: the first track's pregap before
        // it is stored, and read by nothing.
        const int64_t start = i == 0 ? 0 : cued[i].index0;
        if (i == 0 && (cued[i].index0 > 0 || cued[i].index1 < 0)) {
            *why = track + " does not begin the disc at sector 0 (its CUEX chunk puts it at " +
                   std::to_string(cued[i].index0) + " to " + std::to_string(cued[i].index1) + ")";
            return false;
        }
        LaidTrack laid;
        laid.number = number;
        laid.format = format;
        laid.start = static_cast<int32_t>(start);
        laid.index1 = static_cast<int32_t>(cued[i].index1);
        laid.end = static_cast<int32_t>(end);
        laid.file = 0;
        layout->tracks.push_back(laid);
        const int64_t skipped = (start - cued[i].index0) * dao.sector_size;
        if (!add_extent(layout, &lsn, end - start, static_cast<int>(i), 0, dao.index0 + skipped, why)) {
            return false;
        }
    }
    layout->leadout = static_cast<int32_t>(leadout);
    return true;
}

}  // namespace

bool holds_nrg_image(const FileHead& file, std::string* why)
{
    // Nero images end with a footer: "NER5" and a 64-bit offset, or "NERO"
    // and a 32-bit one.
    char tail[12] = {0};
    size_t got = 0;
    if (file.size < static_cast<int64_t>(sizeof tail) ||
        !read_file_at(file.fd, file.size - static_cast<int64_t>(sizeof tail), tail, sizeof tail, &got, why)) {
        return false;
    }
    return got == sizeof tail && (memcmp(tail, "NER5", 4) == 0 || memcmp(tail + 4, "NERO", 4) == 0);
}

std::unique_ptr<DiscSource> open_nrg_source(const char* path, std::string* why)
{
    int fd;
    int64_t size;
    std::string reason;
    if (!open_regular_file(path, &fd, &size, &reason)) {
        *why = report_text("cannot open '%s': %s", path, reason.c_str());
        return nullptr;
    }
    NrgChunks chunks;
    DiscLayout layout;
    const bool laid = read_nrg_chunks(fd, size, &chunks, &reason) && lay_out_nrg(fd, chunks, &layout, &reason);
    close(fd);
    if (!laid) {
        *why = report_text("cannot open '%s': %s", path, reason.c_str());
        return nullptr;
    }
    layout.files.push_back({path, 0, chunks.chain_start});
    layout.held = {path};
    return open_layout_source(path, std::move(layout), why);
}
