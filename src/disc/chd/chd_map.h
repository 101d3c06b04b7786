// SPDX-License-Identifier: GPL-3.0-or-later
// The hunk map of a CHD: for every hunk, how and where it is stored.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

#include "disc/chd/chd_header.h"

enum {
    CHD_HUNK_CODEC0 = 0,  // 0..3: compressed with the codec of header slot 0..3
    CHD_HUNK_RAW = 4,     // stored as is, hunk_bytes long
    CHD_HUNK_SELF = 5,    // the same as the earlier hunk `offset`
    CHD_HUNK_PARENT = 6,  // held by a parent CHD
    CHD_HUNK_ZERO = 7     // not stored in an uncompressed CHD: all zeros
};

struct ChdMapEntry {
    uint8_t type = CHD_HUNK_ZERO;
    bool checked = false;  // `crc` is the CRC-16 of the hunk's bytes
    uint16_t crc = 0;
    uint32_t length = 0;  // stored bytes
    uint64_t offset = 0;  // file offset, or the hunk a SELF entry repeats
};

// Expands the compressed map: `map` is its 16-byte header and bit stream,
// `size` bytes. Checks the map's CRC and that every entry is one this CHD
// can serve. False, with *why, otherwise.
bool decode_chd_map(const uint8_t* map, size_t size, const ChdHeader& header, std::vector<ChdMapEntry>* entries,
                    std::string* why);

// Reads and expands the map of the CHD open as fd, file_size bytes long.
bool read_chd_map(int fd, int64_t file_size, const ChdHeader& header, std::vector<ChdMapEntry>* entries,
                  std::string* why);

// pread, retried when interrupted; the number of bytes read, short only at
// the end of the file, or -1 with errno set.
ssize_t chd_read_at(int fd, void* buffer, size_t size, int64_t offset);
