// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/track_list.h"

#include <stdio.h>

#include "disc/disc_layout.h"

std::string track_table(const DiscLayout& layout)
{
    std::string text = "Track  Type          Start  INDEX 01      Last    Length  File\n";
    char line[96];
    for (const LaidTrack& t : layout.tracks) {
        snprintf(line, sizeof line, "%5d  %-10s %8ld  %8ld  %8ld  %8ld  ", t.number, t.format->name,
                 static_cast<long>(t.start), static_cast<long>(t.index1), static_cast<long>(t.end) - 1,
                 static_cast<long>(t.end - t.start));
        text += line;
        text += t.file >= 0 && static_cast<size_t>(t.file) < layout.files.size() ? layout.files[t.file].path : "-";
        text += "\n";
    }
    snprintf(line, sizeof line, "Lead-out          %8ld\n", static_cast<long>(layout.leadout));
    return text + line;
}
