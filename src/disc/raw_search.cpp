// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/raw_search.h"

#include <string.h>

#include <vector>

#include "disc/open_file.h"
#include "disc/sector_read.h"

namespace {

enum {
    RAW_SEARCH_BYTES = 64 << 20,  // how far into a file raw sectors are looked for
};

}  // namespace

const char* const RAW_IMAGE_NEEDS_SHEET = "it holds raw 2352-byte sectors and no sheet says where its tracks lie: give "
                                          "its cue sheet (or TOC or CCD file) instead";

bool begins_with_raw_sector(const FileHead& file, std::string*)
{
    return file.length >= SECTOR_SYNC_SIZE && memcmp(file.bytes, SECTOR_SYNC, SECTOR_SYNC_SIZE) == 0;
}

bool holds_raw_sectors(const FileHead& file, std::string* why)
{
    std::vector<uint8_t> block(static_cast<size_t>(RAW_SECTOR_SIZE) * 64);
    const int64_t limit =
        file.size < static_cast<int64_t>(RAW_SEARCH_BYTES) ? file.size : static_cast<int64_t>(RAW_SEARCH_BYTES);
    for (int64_t at = 0; at < limit; at += static_cast<int64_t>(block.size())) {
        size_t got;
        if (!read_file_at(file.fd, at, block.data(), block.size(), &got, why)) {
            return false;
        }
        for (size_t s = 0; s + SECTOR_SYNC_SIZE <= got; s += RAW_SECTOR_SIZE) {
            if (memcmp(&block[s], SECTOR_SYNC, SECTOR_SYNC_SIZE) == 0) {
                return true;
            }
        }
        if (got < block.size()) {
            break;
        }
    }
    return false;
}
