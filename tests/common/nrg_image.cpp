// SPDX-License-Identifier: GPL-3.0-or-later
#include "nrg_image.h"

#include <stdio.h>
#include <string.h>

#include <sstream>

namespace {

enum { RAW_SIZE = 2352, LEAD_SECTORS = 150 };

struct SheetTrack {
    int number;
    std::string type;
    int32_t index0 = -1;
    int32_t index1 = -1;
};

// Every number of the format is big-endian.
void put_be(std::vector<unsigned char>* out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; i--) {
        out->push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

void put_chunk(std::vector<unsigned char>* out, const char* id, const std::vector<unsigned char>& body)
{
    out->insert(out->end(), id, id + 4);
    put_be(out, body.size(), 4);
    out->insert(out->end(), body.begin(), body.end());
}

unsigned char bcd(int n)
{
    return static_cast<unsigned char>(n / 10 * 16 + n % 10);
}

// One CUEX entry: control and ADR (0x41 data, 0x01 audio; ADR 1, a
// position), track and index in BCD, and the sector number.
void put_cue_entry(std::vector<unsigned char>* out, bool data, unsigned char track, int index, int32_t lsn)
{
    out->push_back(data ? 0x41 : 0x01);
    out->push_back(track);
    out->push_back(bcd(index));
    out->push_back(0);
    put_be(out, static_cast<uint32_t>(lsn), 4);
}

bool read_sheet(const std::string& sheet, std::vector<SheetTrack>* tracks)
{
    std::istringstream lines(sheet);
    std::string word;
    int files = 0;
    while (lines >> word) {
        if (word == "FILE") {
            files++;
            std::getline(lines, word);
        } else if (word == "TRACK") {
            SheetTrack track;
            lines >> track.number >> track.type;
            tracks->push_back(track);
        } else if (word == "INDEX" && !tracks->empty()) {
            int index, m, s, f;
            std::string msf;
            lines >> index >> msf;
            if (sscanf(msf.c_str(), "%d:%d:%d", &m, &s, &f) != 3 || index > 1) {
                return false;
            }
            (index == 0 ? tracks->back().index0 : tracks->back().index1) = (m * 60 + s) * 75 + f;
        } else {
            return false;
        }
    }
    return files == 1 && !tracks->empty();
}

// Nero's code of a track's sectors.
int mode_code(const std::string& type)
{
    return type == "AUDIO" ? 0x07 : type == "MODE1/2352" ? 0x05 : type == "MODE2/2352" ? 0x06 : -1;
}

}  // namespace

std::vector<unsigned char> nrg_of_cue(const std::string& cue_sheet, const std::vector<unsigned char>& bin,
                                      bool data_code_zero)
{
    std::vector<SheetTrack> tracks;
    if (!read_sheet(cue_sheet, &tracks)) {
        return {};
    }
    const int32_t leadout = static_cast<int32_t>(bin.size() / RAW_SIZE);
    std::vector<unsigned char> image(static_cast<size_t>(LEAD_SECTORS) * RAW_SIZE, 0);
    image.insert(image.end(), bin.begin(), bin.end());
    const uint64_t chunks = image.size();
    auto offset = [](int32_t lsn) { return static_cast<uint64_t>(lsn + LEAD_SECTORS) * RAW_SIZE; };

    // The lead-in, each track's INDEX 00 and 01 (the first track's pregap
    // is the 150 sectors before sector 0), the lead-out (track AA).
    std::vector<unsigned char> cues;
    put_cue_entry(&cues, tracks[0].type != "AUDIO", 0x00, 0, -LEAD_SECTORS);
    for (size_t i = 0; i < tracks.size(); i++) {
        SheetTrack& t = tracks[i];
        if (mode_code(t.type) < 0 || t.index1 < 0) {
            return {};
        }
        t.index0 = i == 0 ? -LEAD_SECTORS : t.index0 < 0 ? t.index1 : t.index0;
        put_cue_entry(&cues, t.type != "AUDIO", bcd(t.number), 0, t.index0);
        put_cue_entry(&cues, t.type != "AUDIO", bcd(t.number), 1, t.index1);
    }
    put_cue_entry(&cues, false, 0xAA, 1, leadout);
    put_chunk(&image, "CUEX", cues);

    // The disc (the chunk's size, a blank catalogue number, the table's
    // type, first and last track), then each track: a blank ISRC, its
    // sector size, its mode, and the file offsets of its INDEX 00, its
    // INDEX 01 and its end.
    std::vector<unsigned char> dao;
    const uint32_t dao_size = static_cast<uint32_t>(NRG_DAOX_FIRST_TRACK + NRG_DAOX_TRACK * tracks.size());
    for (int i = 0; i < 4; i++) {
        dao.push_back(static_cast<unsigned char>(dao_size >> (8 * i)));  // the one little-endian field
    }
    dao.insert(dao.end(), 13 + 1 + 2, 0);
    dao.push_back(static_cast<unsigned char>(tracks.front().number));
    dao.push_back(static_cast<unsigned char>(tracks.back().number));
    for (size_t i = 0; i < tracks.size(); i++) {
        dao.insert(dao.end(), 12, 0);
        put_be(&dao, RAW_SIZE, 2);
        const int code = data_code_zero && tracks[i].type != "AUDIO" ? 0 : mode_code(tracks[i].type);
        dao.insert(dao.end(), {static_cast<unsigned char>(code), 0, 0, 1});
        put_be(&dao, offset(tracks[i].index0), 8);
        put_be(&dao, offset(tracks[i].index1), 8);
        put_be(&dao, offset(i + 1 < tracks.size() ? tracks[i + 1].index0 : leadout), 8);
    }
    put_chunk(&image, "DAOX", dao);
    put_chunk(&image, "SINF", {0, 0, 0, static_cast<unsigned char>(tracks.size())});
    put_chunk(&image, "END!", {});

    const std::string footer = "NER5";
    image.insert(image.end(), footer.begin(), footer.end());
    put_be(&image, chunks, 8);
    return image;
}

size_t nrg_chunk_body(const std::vector<unsigned char>& image, const char* id)
{
    for (size_t at = image.size() >= 8 ? image.size() - 8 : 0; at > 0; at--) {
        if (memcmp(image.data() + at, id, 4) == 0) {
            return at + 8;
        }
    }
    return 0;
}
