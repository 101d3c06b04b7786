// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/chd/chd_header.h"

#include <stdio.h>
#include <string.h>

namespace {

// at[k][x]: the CRC register after shifting byte x and then k zero bytes
// through it, so that eight bytes take eight look-ups that do not wait on
// each other.
struct Crc16Tables {
    uint16_t at[8][256];
    Crc16Tables()
    {
        for (int i = 0; i < 256; i++) {
            uint16_t c = static_cast<uint16_t>(i << 8);
            for (int bit = 0; bit < 8; bit++) {
                c = static_cast<uint16_t>(c & 0x8000 ? (c << 1) ^ 0x1021 : c << 1);
            }
            at[0][i] = c;
        }
        for (int k = 1; k < 8; k++) {
            for (int i = 0; i < 256; i++) {
                at[k][i] = static_cast<uint16_t>((at[k - 1][i] << 8) ^ at[0][at[k - 1][i] >> 8]);
            }
        }
    }
};

}  // namespace

uint16_t chd_crc16(const uint8_t* data, size_t size)
{
    static const Crc16Tables t;
    uint16_t crc = 0xFFFF;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const uint8_t* d = data + i;
        crc = static_cast<uint16_t>(t.at[7][(crc >> 8) ^ d[0]] ^ t.at[6][(crc & 0xFF) ^ d[1]] ^ t.at[5][d[2]] ^
                                    t.at[4][d[3]] ^ t.at[3][d[4]] ^ t.at[2][d[5]] ^ t.at[1][d[6]] ^ t.at[0][d[7]]);
    }
    for (; i < size; i++) {
        crc = static_cast<uint16_t>((crc << 8) ^ t.at[0][(crc >> 8) ^ data[i]]);
    }
    return crc;
}

std::string chd_codec_name(uint32_t tag)
{
    char text[16];
    bool printable = true;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned c = (tag >> shift) & 0xFF;
        printable = printable && c >= 0x20 && c < 0x7F;
    }
    if (printable) {
        snprintf(text, sizeof text, "'%c%c%c%c'", static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                 static_cast<char>(tag >> 8), static_cast<char>(tag));
    } else {
        snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(tag));
    }
    return text;
}

namespace {

bool is_cd_codec(uint32_t tag)
{
    return tag == CHD_CODEC_CDLZ || tag == CHD_CODEC_CDZL || tag == CHD_CODEC_CDFL || tag == CHD_CODEC_CDZS;
}

}  // namespace

const char CHD_MAGIC[8] = {'M', 'C', 'o', 'm', 'p', 'r', 'H', 'D'};

bool parse_chd_header(const uint8_t* b, int64_t file_size, ChdHeader* h, std::string* why)
{
    if (file_size < CHD_HEADER_SIZE || memcmp(b, CHD_MAGIC, sizeof CHD_MAGIC) != 0) {
        *why = "not a CHD image (no 'MComprHD' header)";
        return false;
    }
    const uint32_t length = get_be32(b + 8);
    const uint32_t version = get_be32(b + 12);
    if (version != 5) {
        *why = "it is CHD version " + std::to_string(version) + "; only version 5 is read";
        return false;
    }
    if (length != CHD_HEADER_SIZE) {
        *why = "its CHD header says it is " + std::to_string(length) + " bytes long, not 124";
        return false;
    }
    bool empty_seen = false;
    for (int slot = 0; slot < 4; slot++) {
        const uint32_t tag = get_be32(b + 16 + 4 * slot);
        h->codecs[slot] = tag;
        if (tag == 0) {
            empty_seen = true;
            continue;
        }
        if (!is_cd_codec(tag)) {
            *why = "its codec " + chd_codec_name(tag) + " is not one this reader knows (cdlz, cdzl, cdfl, cdzs)";
            return false;
        }
        if (empty_seen) {
            *why = "its codec slots are inconsistent (a codec follows an empty slot)";
            return false;
        }
    }
    h->compressed = h->codecs[0] != 0;
    h->logical_bytes = get_be(b + 32, 8);
    h->map_offset = get_be(b + 40, 8);
    h->meta_offset = get_be(b + 48, 8);
    h->hunk_bytes = get_be32(b + 56);
    const uint32_t unit_bytes = get_be32(b + 60);
    static const uint8_t no_parent[20] = {0};
    if (memcmp(b + 104, no_parent, sizeof no_parent) != 0) {
        *why = "it is a child CHD whose parent holds part of its data; only stand-alone CHDs are read";
        return false;
    }
    if (unit_bytes != CHD_FRAME_SIZE) {
        *why = "not a CD-ROM CHD (its units are " + std::to_string(unit_bytes) + " bytes, not 2448)";
        return false;
    }
    if (h->hunk_bytes == 0 || h->hunk_bytes % CHD_FRAME_SIZE != 0 || h->hunk_bytes > CHD_MAX_HUNK_BYTES) {
        *why =
            "its hunk size " + std::to_string(h->hunk_bytes) + " is not a whole number of 2448-byte frames up to 1 MiB";
        return false;
    }
    if (h->logical_bytes == 0 || h->logical_bytes % CHD_FRAME_SIZE != 0) {
        *why = "its data size " + std::to_string(h->logical_bytes) + " is not a whole number of frames";
        return false;
    }
    if (h->logical_bytes / CHD_FRAME_SIZE > CHD_MAX_FRAMES) {
        *why = "it holds " + std::to_string(h->logical_bytes / CHD_FRAME_SIZE) + " frames, more than a CD-ROM can";
        return false;
    }
    const uint64_t hunks = (h->logical_bytes + h->hunk_bytes - 1) / h->hunk_bytes;
    h->hunk_count = static_cast<uint32_t>(hunks);
    if (h->map_offset < CHD_HEADER_SIZE || h->map_offset >= static_cast<uint64_t>(file_size)) {
        *why = "its hunk map lies outside the file (offset " + std::to_string(h->map_offset) + " of a " +
               std::to_string(file_size) + "-byte file: cut short?)";
        return false;
    }
    if (h->meta_offset != 0 &&
        (h->meta_offset < CHD_HEADER_SIZE || h->meta_offset >= static_cast<uint64_t>(file_size))) {
        *why = "its metadata lies outside the file (cut short?)";
        return false;
    }
    return true;
}
