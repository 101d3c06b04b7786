// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc_builder.h"

#include <stdio.h>
#include <string.h>

#include <stdexcept>

#include "ecma130_sector.h"

std::vector<uint8_t> user_data(int32_t lsn)
{
    std::vector<uint8_t> data(2048);
    for (size_t i = 0; i < data.size(); i++) {
        data[i] = static_cast<uint8_t>(lsn * 31 + i * 7 + 1);
    }
    memcpy(&data[0], &lsn, 4);
    return data;
}

std::string user_bytes(int32_t first_lsn, int count)
{
    std::string bytes;
    for (int32_t lsn = first_lsn; lsn < first_lsn + count; lsn++) {
        std::vector<uint8_t> data = user_data(lsn);
        bytes.append(data.begin(), data.end());
    }
    return bytes;
}

namespace {

std::string msf(int frames)
{
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", frames / 4500, frames / 75 % 60, frames % 75);
    return text;
}

// One sector as a BIN stores it in the given track mode: raw data sectors
// whole, with their EDC and parity.
std::string stored_sector(const std::string& mode, int32_t lsn)
{
    const std::vector<uint8_t> data = user_data(lsn);
    if (mode == "MODE1/2048") {
        return std::string(data.begin(), data.end());
    }
    if (mode == "MODE1/2352" || mode == "MODE2/2352" || mode == "MODE2/2336") {
        const std::vector<uint8_t> raw = plain_sector(mode == "MODE1/2352" ? 1 : 2, lsn, data.data());
        return std::string(raw.end() - (mode == "MODE2/2336" ? 2336 : 2352), raw.end());
    }
    if (mode == "AUDIO") {
        std::string samples(2352, '\0');
        for (size_t i = 0; i < samples.size(); i++) {
            samples[i] = static_cast<char>(lsn * 13 + i * 3 + 5);
        }
        return samples;
    }
    throw std::runtime_error("no sector format for " + mode);
}

}  // namespace

Disc write_disc(const TempFolder& dir, const std::string& name, const std::vector<TrackSpec>& tracks, BinLayout layout,
                int first_track)
{
    Disc disc;
    disc.cue = dir / (name + ".cue");
    std::string sheet;
    std::string bin_name, bin;  // the BIN being written
    int frames_in_bin = 0;      // its position in frames, as the INDEX lines count
    int32_t lsn = 0;
    auto flush_bin = [&]() {
        if (!bin_name.empty()) {
            write_text(dir / bin_name, bin);
        }
        bin.clear();
        frames_in_bin = 0;
    };
    for (size_t i = 0; i < tracks.size(); i++) {
        const TrackSpec& t = tracks[i];
        const int number = first_track + static_cast<int>(i);
        if (i == 0 || layout == BIN_PER_TRACK) {
            flush_bin();
            char file[64];
            snprintf(file, sizeof file, layout == ONE_BIN ? "%s.bin" : "%s (Track %d).bin", name.c_str(), number);
            bin_name = file;
            sheet += "FILE \"" + bin_name + "\" BINARY\n";
        }
        char line[64];
        snprintf(line, sizeof line, "  TRACK %02d %s\n", number, t.mode);
        sheet += line;
        if (t.pregap_line > 0) {
            sheet += "    PREGAP " + msf(t.pregap_line) + "\n";
            if (i > 0) {  // track 1's pregap lies before sector 0
                for (int k = 0; k < t.pregap_line; k++) {
                    disc.sectors.push_back({lsn++, number, t.mode, "", 0, false});
                }
            }
        }
        const int position = frames_in_bin;
        if (t.stored_pregap > 0) {
            sheet += "    INDEX 00 " + msf(position) + "\n";
        }
        sheet += "    INDEX 01 " + msf(position + t.stored_pregap) + "\n";
        for (int k = 0; k < t.stored_pregap + t.frames; k++) {
            if (k == t.stored_pregap) {
                disc.track_lsn.push_back(lsn);
            }
            disc.sectors.push_back(
                {lsn, number, t.mode, dir / bin_name, static_cast<int64_t>(bin.size()), k < t.stored_pregap});
            bin += stored_sector(t.mode, lsn++);
            frames_in_bin++;
        }
    }
    flush_bin();
    write_text(disc.cue, sheet);
    disc.leadout = lsn;
    return disc;
}
