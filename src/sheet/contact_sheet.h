// SPDX-License-Identifier: GPL-3.0-or-later
// A contact sheet: a title band above every Nth frame at half size in a
// grid, each labelled with its frame number and its time. Only the sheet
// itself is held.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "codec/picture.h"

struct ContactSheet {
    int columns = 0, rows = 0;
    int cell_width = 0, cell_height = 0;
    int thumb_height = 0;
    int title_height = 0;           // the band above the grid; 0 with no title
    uint32_t first = 1, every = 1;  // frames first, first + every, ...
    unsigned fps = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Lays out a sheet for frames first .. last of pictures `lines` high, with
// title (its lines apart at '\n', each broken where the sheet ends) drawn
// in a band above them; no band when title is empty.
void sheet_start(ContactSheet& s, uint32_t first, uint32_t last, int lines, unsigned fps,
                 const std::string& title = "");
// True when the frame has a place on the sheet.
bool sheet_wants(const ContactSheet& s, uint32_t frame);
void sheet_add(ContactSheet& s, uint32_t frame, const std::vector<uint8_t>& rgb, int lines);
// "1234 1:02.50": the frame's number and its start time (m:ss.cc).
std::string sheet_label(uint32_t frame, unsigned fps);
