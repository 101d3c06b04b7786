// SPDX-License-Identifier: GPL-3.0-or-later
// The copy of a disc as one data file and its cue sheet: which sectors of
// the source's layout the file holds, and the sheet that puts every track
// on the sector numbers the source gives it. Gaps no file of the source
// holds stay out of the file as PREGAP and POSTGAP lines where a sheet
// can say so (before a track's INDEX 01, after its last stored sector),
// and are written as zero sectors elsewhere.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "disc/disc_layout.h"

struct SheetTrack {
    int number = 0;
    const SectorFormat* format = nullptr;
    int32_t pregap = 0;   // sectors of a PREGAP line
    int64_t index0 = -1;  // the file's sector of INDEX 00, -1 for none
    int64_t index1 = 0;   // the file's sector of INDEX 01
    int32_t postgap = 0;  // sectors of a POSTGAP line
};

struct OutputPlan {
    std::vector<bool> written;  // for each extent of the layout: in the file
    std::vector<SheetTrack> tracks;
    bool iso = false;          // one 2048-byte data track: the file is an ISO image
    int64_t file_sectors = 0;  // sectors the file holds
};

OutputPlan plan_output(const DiscLayout& layout);

// The cue sheet of the plan, its FILE line naming data_name.
std::string output_cue_text(const OutputPlan& plan, const std::string& data_name);
