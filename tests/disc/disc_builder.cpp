// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc_builder.h"

#include <stdio.h>
#include <string.h>

#include <stdexcept>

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

uint8_t bcd(int n)
{
    return static_cast<uint8_t>((n / 10) << 4 | n % 10);
}

std::string msf(int frames)
{
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", frames / 4500, frames / 75 % 60, frames % 75);
    return text;
}

// One sector as a BIN stores it in the given track mode.
std::string stored_sector(const std::string& mode, int32_t lsn)
{
    const std::vector<uint8_t> data = user_data(lsn);
    const std::string payload(data.begin(), data.end());
    const int address = lsn + 150;
    std::string header = std::string("\x00", 1) + std::string(10, '\xFF') + std::string("\x00", 1);
    header += static_cast<char>(bcd(address / 4500));
    header += static_cast<char>(bcd(address / 75 % 60));
    header += static_cast<char>(bcd(address % 75));
    const std::string form1_subheader("\x00\x00\x08\x00\x00\x00\x08\x00", 8);
    if (mode == "MODE1/2048") {
        return payload;
    }
    if (mode == "MODE1/2352") {
        return header + '\x01' + payload + std::string(288, '\0');
    }
    if (mode == "MODE2/2352") {
        return header + '\x02' + form1_subheader + payload + std::string(280, '\0');
    }
    if (mode == "MODE2/2336") {
        return form1_subheader + payload + std::string(280, '\0');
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
