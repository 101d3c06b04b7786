// SPDX-License-Identifier: GPL-3.0-or-later
// Every number of the chain is big-endian, and every one is checked before
// it places anything: the chunk lengths against the chain, the offsets
// against the file.
#include "disc/nrg/nrg_chunks.h"

#include <string.h>

#include "disc/checked_math.h"
#include "disc/open_file.h"

namespace {

// The chain of a real image is a few kilobytes; anything beyond this is
// no chain of chunks.
const int64_t MAX_CHAIN = 1 << 20;

enum {
    CHUNK_HEADER = 8,       // its name and its length
    CUE_ENTRY = 8,          // control/ADR, track, index (BCD), a reserved byte, the sector
    DAO_HEADER = 22,        // a length, the catalogue number, the table's type, first and last track
    DAOX_TRACK = 42,        // ISRC, sector size, mode, 3 bytes, three 64-bit offsets
    DAOI_TRACK = 30,        // the same with 32-bit offsets
    DAO_TRACK_OFFSETS = 18  // where the offsets begin in a track's entry
};

uint64_t be(const uint8_t* bytes, int n)
{
    uint64_t value = 0;
    for (int i = 0; i < n; i++) {
        value = value << 8 | bytes[i];
    }
    return value;
}

std::string chunk_name(const uint8_t* id)
{
    std::string name;
    for (int i = 0; i < 4; i++) {
        const bool printable = id[i] >= 0x20 && id[i] < 0x7F;
        name += printable ? std::string(1, static_cast<char>(id[i])) : "?";
    }
    return name;
}

// A BCD byte as its number, -1 when it is none.
int from_bcd(uint8_t byte)
{
    return (byte >> 4) > 9 || (byte & 0x0F) > 9 ? -1 : (byte >> 4) * 10 + (byte & 0x0F);
}

bool read_cues(const uint8_t* body, uint32_t length, NrgChunks* chunks, std::string* why)
{
    if (length % CUE_ENTRY != 0 || length == 0) {
        *why = "its CUEX chunk is " + std::to_string(length) + " bytes long, not a whole number of 8-byte entries";
        return false;
    }
    for (uint32_t at = 0; at < length; at += CUE_ENTRY) {
        const uint8_t* entry = body + at;
        NrgCue cue;
        cue.control = entry[0] >> 4;
        cue.track = entry[1] == 0xAA ? 0xAA : from_bcd(entry[1]);
        cue.index = from_bcd(entry[2]);
        cue.lsn = static_cast<int32_t>(static_cast<uint32_t>(be(entry + 4, 4)));
        if (cue.track < 0 || cue.index < 0) {
            *why =
                "CUEX entry " + std::to_string(at / CUE_ENTRY + 1) + " gives a track or an index that is no BCD number";
            return false;
        }
        chunks->cues.push_back(cue);
    }
    return true;
}

bool read_dao(const uint8_t* body, uint32_t length, bool wide, NrgChunks* chunks, std::string* why)
{
    const char* name = wide ? "DAOX" : "DAOI";
    if (length < DAO_HEADER) {
        *why = std::string("its ") + name + " chunk is " + std::to_string(length) +
               " bytes long, too short to hold a disc";
        return false;
    }
    const int first = body[20], last = body[21];
    if (first < 1 || last > 99 || last < first) {
        *why = std::string("its ") + name + " chunk numbers its tracks " + std::to_string(first) + " to " +
               std::to_string(last);
        return false;
    }
    const int entry = wide ? DAOX_TRACK : DAOI_TRACK;
    const int count = last - first + 1;
    if (length < static_cast<uint32_t>(DAO_HEADER + count * entry)) {
        *why = std::string("its ") + name + " chunk is " + std::to_string(length) + " bytes long, too short for " +
               std::to_string(count) + " tracks";
        return false;
    }
    chunks->first_track = first;
    for (int i = 0; i < count; i++) {
        const uint8_t* track = body + DAO_HEADER + i * entry;
        NrgDaoTrack dao;
        dao.sector_size = static_cast<int>(be(track + 12, 2));
        dao.mode = track[14];
        const int width = wide ? 8 : 4;
        int64_t* offsets[] = {&dao.index0, &dao.index1, &dao.end};
        for (int k = 0; k < 3; k++) {
            if (!checked_signed(be(track + DAO_TRACK_OFFSETS + k * width, width), offsets[k])) {
                *why = std::string("its ") + name + " chunk gives track " + std::to_string(first + i) +
                       " a file offset beyond any file";
                return false;
            }
        }
        chunks->tracks.push_back(dao);
    }
    return true;
}

// Reads the footer: the offset of the first chunk, and how long the
// footer is.
bool read_footer(int fd, int64_t size, int64_t* chain_start, int64_t* footer, std::string* why)
{
    uint8_t tail[12];
    size_t got = 0;
    if (size < static_cast<int64_t>(sizeof tail)) {
        *why = "it is too short to end with an NRG footer";
        return false;
    }
    if (!read_file_at(fd, size - static_cast<int64_t>(sizeof tail), tail, sizeof tail, &got, why)) {
        return false;
    }
    if (got == sizeof tail && memcmp(tail, "NER5", 4) == 0) {
        *footer = 12;
        if (!checked_signed(be(tail + 4, 8), chain_start)) {
            *chain_start = INT64_MAX;
        }
    } else if (got == sizeof tail && memcmp(tail + 4, "NERO", 4) == 0) {
        *footer = 8;
        *chain_start = static_cast<int64_t>(be(tail + 8, 4));
    } else {
        *why = "it does not end with an NRG footer (NER5 or NERO and the offset of its chunks)";
        return false;
    }
    if (*chain_start >= size - *footer) {
        *why = "its footer puts the chunks at byte " + std::to_string(*chain_start) + ", past the " +
               std::to_string(size - *footer) + " bytes before the footer";
        return false;
    }
    if (size - *footer - *chain_start > MAX_CHAIN) {
        *why = "its footer puts the chunks at byte " + std::to_string(*chain_start) + ", " +
               std::to_string(size - *footer - *chain_start) +
               " bytes before the footer: no chain of chunks is that long";
        return false;
    }
    return true;
}

}  // namespace

bool read_nrg_chunks(int fd, int64_t size, NrgChunks* chunks, std::string* why)
{
    int64_t footer = 0;
    if (!read_footer(fd, size, &chunks->chain_start, &footer, why)) {
        return false;
    }
    const size_t length = static_cast<size_t>(size - footer - chunks->chain_start);
    std::vector<uint8_t> chain(length);
    size_t got = 0;
    if (!read_file_at(fd, chunks->chain_start, chain.data(), length, &got, why)) {
        return false;
    }
    if (got != length) {
        *why = "it ends while its chunks are read";
        return false;
    }
    int sessions = 0;
    size_t at = 0;
    for (;;) {
        if (length - at < CHUNK_HEADER) {
            *why = "its chain of chunks ends without an END! chunk";
            return false;
        }
        const uint8_t* id = chain.data() + at;
        const std::string name = chunk_name(id);
        const uint32_t body_length = static_cast<uint32_t>(be(id + 4, 4));
        if (body_length > length - at - CHUNK_HEADER) {
            *why =
                "its " + name + " chunk is " + std::to_string(body_length) + " bytes long, past the end of the chain";
            return false;
        }
        const uint8_t* body = id + CHUNK_HEADER;
        at += CHUNK_HEADER + body_length;
        if (name == "END!") {
            break;
        }
        if ((name == "CUEX" && !chunks->cues.empty()) ||
            ((name == "DAOX" || name == "DAOI") && !chunks->tracks.empty())) {
            *why = "it holds a second " + name + " chunk: only single-session discs are read";
            return false;
        }
        if (name == "CUEX") {
            if (!read_cues(body, body_length, chunks, why)) {
                return false;
            }
        } else if (name == "DAOX" || name == "DAOI") {
            if (!read_dao(body, body_length, name == "DAOX", chunks, why)) {
                return false;
            }
        } else if (name == "SINF") {
            if (++sessions > 1) {
                *why = "it holds more than one session (SINF chunks); only single-session discs are read";
                return false;
            }
        } else if (name == "CUES") {
            *why = "its table of contents is a CUES chunk (images of Nero before 5.5), which tammix does not read: "
                   "make a CUE/BIN image of it first";
            return false;
        } else if (name == "ETNF" || name == "ETN2") {
            *why = "it is a track-at-once image (" + name +
                   " chunk); only disc-at-once images are read: make a "
                   "CUE/BIN image of it first";
            return false;
        } else if (name != "MTYP" && name != "CDTX" && name != "DINF" && name != "TOCT" && name != "RELO") {
            // CD-Text, the media type and the like place no sector; any
            // other chunk might.
            *why = "it holds a chunk '" + name + "' tammix does not know";
            return false;
        }
    }
    if (chunks->cues.empty() || chunks->tracks.empty()) {
        *why = chunks->cues.empty() ? "it has no CUEX chunk (its table of contents)"
                                    : "it has no DAOX chunk (where its tracks lie in the file)";
        return false;
    }
    return true;
}
