// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed header of a CHD (MAME's "Compressed Hunks of Data" image),
// version 5, as chdman writes it for CD-ROMs: the container's numbers
// that every other part of the reader works from.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>

#include "base/byte_order.h"

enum {
    CHD_HEADER_SIZE = 124,
    CHD_FRAME_SIZE = 2448,  // one CD sector as stored: 2352 bytes, then 96 of subcode
    CHD_SECTOR_SIZE = 2352,
    CHD_SUBCODE_SIZE = 96,
    CHD_MAX_HUNK_BYTES = 1 << 20,  // keeps a few decoded hunks within a few MB
    CHD_MAX_FRAMES = 500000        // beyond the 99:59:74 of the longest disc; bounds the map
};

// The 8 bytes every CHD begins with.
extern const char CHD_MAGIC[8];

// The codecs of the header's slots, by their four-character tags.
enum : uint32_t {
    CHD_CODEC_CDLZ = 0x63646C7A,  // "cdlz": LZMA sectors, deflate subcode
    CHD_CODEC_CDZL = 0x63647A6C,  // "cdzl": deflate both
    CHD_CODEC_CDFL = 0x6364666C,  // "cdfl": FLAC sectors, deflate subcode
    CHD_CODEC_CDZS = 0x63647A73,  // "cdzs": Zstandard both (newer chdman)
};

struct ChdHeader {
    uint32_t codecs[4] = {0, 0, 0, 0};  // 0 for an empty slot
    uint64_t logical_bytes = 0;         // frames of all tracks, padded, back to back
    uint64_t map_offset = 0;
    uint64_t meta_offset = 0;  // 0 when there is no metadata
    uint32_t hunk_bytes = 0;
    uint32_t hunk_count = 0;
    bool compressed = false;  // codec slot 0 is in use
};

// CRC-16/CCITT (polynomial 0x1021, initial 0xFFFF, not reflected): the
// check of the map and of every hunk.
uint16_t chd_crc16(const uint8_t* data, size_t size);

// A codec tag as its four characters, or its hex value when they are not
// printable.
std::string chd_codec_name(uint32_t tag);

// Checks and takes apart the first CHD_HEADER_SIZE bytes of a file of
// file_size bytes. False, with *why, for anything this reader does not
// read: another version, a non-CD image, an unknown codec, a CHD that
// needs its parent.
bool parse_chd_header(const uint8_t* bytes, int64_t file_size, ChdHeader* header, std::string* why);
