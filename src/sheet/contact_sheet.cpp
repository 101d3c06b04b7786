// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/contact_sheet.h"

#include <stddef.h>

#include <stdio.h>

#include <algorithm>

#include "sheet/bitmap_font.h"

namespace {

constexpr int MAX_CELLS = 60;
constexpr int COLUMNS = 6;
constexpr int GAP = 6;
constexpr int LABEL_HEIGHT = FONT_HEIGHT + 4;
const uint8_t BACKGROUND = 32;
const uint8_t LABEL_COLOUR[3] = {235, 235, 235};
constexpr int TITLE_LINE = FONT_HEIGHT + 4;
constexpr int TITLE_LINES_MOST = 8;
const uint8_t TITLE_BACKGROUND = 16;

// The title's lines: apart at '\n', and each broken after `across`
// characters (a UTF-8 sequence is one).
std::vector<std::string> title_lines(const std::string& title, int across)
{
    std::vector<std::string> lines(1);
    int count = 0;
    for (const char c : title) {
        const bool lead = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (c == '\n' || (lead && count == across)) {
            lines.emplace_back();
            count = 0;
            if (c == '\n')
                continue;
        }
        lines.back() += c;
        count += lead;
    }
    if (lines.size() > TITLE_LINES_MOST)
        lines.resize(TITLE_LINES_MOST);
    return lines;
}

}  // namespace

void sheet_start(ContactSheet& s, uint32_t first, uint32_t last, int lines, unsigned fps, const std::string& title)
{
    const uint32_t count = last - first + 1;
    s.first = first;
    s.every = (count + MAX_CELLS - 1) / MAX_CELLS;
    const uint32_t cells = (count + s.every - 1) / s.every;
    s.columns = cells < COLUMNS ? static_cast<int>(cells) : COLUMNS;
    s.rows = static_cast<int>((cells + s.columns - 1) / s.columns);
    s.thumb_height = lines / 2;
    s.cell_width = PICTURE_WIDTH / 2 + GAP;
    s.cell_height = s.thumb_height + LABEL_HEIGHT + GAP;
    s.width = s.columns * s.cell_width + GAP;
    const std::vector<std::string> band =
        title.empty() ? std::vector<std::string>() : title_lines(title, (s.width - 2 * GAP) / FONT_ADVANCE);
    s.title_height = band.empty() ? 0 : static_cast<int>(band.size()) * TITLE_LINE + GAP;
    s.height = s.title_height + s.rows * s.cell_height + GAP;
    s.fps = fps;
    s.rgb.assign(static_cast<size_t>(s.width) * s.height * 3, BACKGROUND);
    std::fill(s.rgb.begin(), s.rgb.begin() + static_cast<ptrdiff_t>(s.width) * s.title_height * 3, TITLE_BACKGROUND);
    for (size_t i = 0; i < band.size(); i++) {
        font_draw(s.rgb.data(), s.width, s.height, GAP, GAP + static_cast<int>(i) * TITLE_LINE, band[i].c_str(),
                  LABEL_COLOUR);
    }
}

bool sheet_wants(const ContactSheet& s, uint32_t frame)
{
    return frame >= s.first && (frame - s.first) % s.every == 0;
}

std::string sheet_label(uint32_t frame, unsigned fps)
{
    char text[48];
    if (fps == 0) {
        snprintf(text, sizeof text, "%u", frame);
    } else {
        // Hundredths of a second from the movie's start to this frame's.
        const uint64_t centi = (static_cast<uint64_t>(frame - 1) * 100) / fps;
        snprintf(text, sizeof text, "%u %u:%02u.%02u", frame, static_cast<unsigned>(centi / 6000),
                 static_cast<unsigned>(centi / 100 % 60), static_cast<unsigned>(centi % 100));
    }
    return text;
}

void sheet_add(ContactSheet& s, uint32_t frame, const std::vector<uint8_t>& rgb, int lines)
{
    const uint32_t cell = (frame - s.first) / s.every;
    const int x0 = GAP + static_cast<int>(cell % s.columns) * s.cell_width;
    const int y0 = s.title_height + GAP + static_cast<int>(cell / s.columns) * s.cell_height;
    if (y0 >= s.height)
        return;
    // Half size: each thumbnail pixel the mean of a 2 x 2 cell.
    for (int ty = 0; ty < s.thumb_height && 2 * ty + 1 < lines; ty++) {
        const uint8_t* a = rgb.data() + static_cast<size_t>(2 * ty) * PICTURE_WIDTH * 3;
        const uint8_t* b = a + PICTURE_WIDTH * 3;
        uint8_t* out = s.rgb.data() + (static_cast<size_t>(y0 + ty) * s.width + x0) * 3;
        for (int tx = 0; tx < PICTURE_WIDTH / 2; tx++) {
            for (int c = 0; c < 3; c++) {
                const int i = 6 * tx + c;
                out[3 * tx + c] = static_cast<uint8_t>((a[i] + a[i + 3] + b[i] + b[i + 3] + 2) / 4);
            }
        }
    }
    const std::string label = sheet_label(frame, s.fps);
    font_draw(s.rgb.data(), s.width, s.height, x0, y0 + s.thumb_height + 3, label.c_str(), LABEL_COLOUR);
}
