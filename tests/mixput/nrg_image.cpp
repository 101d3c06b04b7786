// SPDX-License-Identifier: GPL-3.0-or-later
#include "nrg_image.h"

#include <string>

namespace {

enum { RAW_SIZE = 2352, LEAD_SECTORS = 150 };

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

// One CUEX entry: control and ADR (0x41: data, position), track and index
// in BCD, and the sector number.
void put_cue_entry(std::vector<unsigned char>* out, unsigned char track, unsigned char index, int32_t lsn)
{
    out->push_back(0x41);
    out->push_back(track);
    out->push_back(index);
    out->push_back(0);
    put_be(out, static_cast<uint32_t>(lsn), 4);
}

}  // namespace

std::vector<unsigned char> nrg_of_data_track(const std::vector<unsigned char>& bin)
{
    const int32_t sectors = static_cast<int32_t>(bin.size() / RAW_SIZE);
    std::vector<unsigned char> image(static_cast<size_t>(LEAD_SECTORS) * RAW_SIZE, 0);
    image.insert(image.end(), bin.begin(), bin.end());
    const uint64_t chunks = image.size();

    // The lead-in, track 1's INDEX 00 and 01, the lead-out (track AA).
    std::vector<unsigned char> cues;
    put_cue_entry(&cues, 0x00, 0, -LEAD_SECTORS);
    put_cue_entry(&cues, 0x01, 0, -LEAD_SECTORS);
    put_cue_entry(&cues, 0x01, 1, 0);
    put_cue_entry(&cues, 0xAA, 1, sectors);
    put_chunk(&image, "CUEX", cues);

    // The disc (its size, a blank catalogue number, the table's type,
    // first and last track), then the track: a blank ISRC, its sector
    // size, its mode (0: data), and the file offsets of its INDEX 00, its
    // INDEX 01 and its end.
    std::vector<unsigned char> dao;
    const uint32_t dao_size = 22 + 42;
    for (int i = 0; i < 4; i++) {
        dao.push_back(static_cast<unsigned char>(dao_size >> (8 * i)));  // the one little-endian field
    }
    dao.insert(dao.end(), 13 + 1 + 2, 0);
    dao.push_back(1);
    dao.push_back(1);
    dao.insert(dao.end(), 12, 0);
    put_be(&dao, RAW_SIZE, 2);
    dao.insert(dao.end(), {0, 0, 0, 1});
    put_be(&dao, 0, 8);
    put_be(&dao, static_cast<uint64_t>(LEAD_SECTORS) * RAW_SIZE, 8);
    put_be(&dao, chunks, 8);
    put_chunk(&image, "DAOX", dao);
    put_chunk(&image, "END!", {});

    const std::string footer = "NER5";
    image.insert(image.end(), footer.begin(), footer.end());
    put_be(&image, chunks, 8);
    return image;
}
