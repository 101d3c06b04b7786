// SPDX-License-Identifier: GPL-3.0-or-later
// The tracks of a CD-ROM CHD, from its metadata, and where they lie on the
// disc and in the CHD's frames.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "disc/chd/chd_header.h"
#include "disc/disc_layout.h"

struct ChdTrack {
    int number = 0;
    const SectorFormat* format = nullptr;
    int frames = 0;  // stored in the CHD, a stored pregap included
    int pregap = 0;  // frames before INDEX 01
    bool pregap_stored = false;
    int postgap = 0;  // never stored
};

// Parses one track's text: the current form (CHT2, with gaps) or the
// older one without gaps (CHTR).
bool parse_chd_track(const std::string& text, bool with_gaps, ChdTrack* track, std::string* why);

// Walks the metadata chain of the CHD open as fd and collects its tracks,
// in track order.
bool read_chd_tracks(int fd, int64_t file_size, const ChdHeader& header, std::vector<ChdTrack>* tracks,
                     std::string* why);

// Places the tracks on sector numbers as the cue sheet the CHD was made
// from numbers them: LSN 0 is the first stored frame of track 1. Each
// extent's byte_offset is its first frame's place in the CHD's data, the
// CHD being the layout's one file.
bool lay_out_chd(const std::vector<ChdTrack>& tracks, const ChdHeader& header, const std::string& path,
                 DiscLayout* layout, std::string* why);
