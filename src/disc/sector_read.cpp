// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/sector_read.h"

#include <errno.h>
#include <string.h>

const SectorFormat SECTOR_AUDIO = {"AUDIO", 2352, -1, -1, 0};
const SectorFormat SECTOR_MODE1_2048 = {"MODE1/2048", 2048, -1, 0, 0};
const SectorFormat SECTOR_MODE1_2352 = {"MODE1/2352", 2352, -1, 16, 1};
const SectorFormat SECTOR_MODE2_2048 = {"MODE2/2048", 2048, -1, 0, 0};
const SectorFormat SECTOR_MODE2_2324 = {"MODE2/2324", 2324, -1, -1, 0};
const SectorFormat SECTOR_MODE2_2332 = {"MODE2/2332", 2332, 0, 8, 0};
const SectorFormat SECTOR_MODE2_2336 = {"MODE2/2336", 2336, 0, 8, 0};
const SectorFormat SECTOR_MODE2_2352 = {"MODE2/2352", 2352, 16, 24, 2};
const SectorFormat SECTOR_MODE2_FORMLESS = {"MODE2/2336 formless", 2336, -1, -1, 0};

ssize_t (*sector_preadv)(int, const struct iovec*, int, off_t) = preadv;

enum { USER_DATA_SIZE = 2048, RAW_SECTOR_SIZE = 2352, MODE_BYTE = 15, SUBMODE_FORM2 = 0x20 };

// Sectors a window holds: about 150 KB of raw sectors, enough that the
// system call per window costs little beside copying its bytes.
enum { READ_AHEAD_SECTORS = 64 };

const uint8_t RAW_SYNC[RAW_SYNC_SIZE] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// The checks of take_user_data, without taking the bytes.
static bool holds_user_data(const uint8_t* sector, const SectorFormat& format, std::string* why)
{
    if (format.mode != 0) {
        if (memcmp(sector, RAW_SYNC, RAW_SYNC_SIZE) != 0) {
            *why = std::string("it does not begin with the sync pattern of a ") + format.name + " sector";
            return false;
        }
        if (sector[MODE_BYTE] != format.mode) {
            *why = std::string("its header says mode ") + std::to_string(sector[MODE_BYTE]) + ", not the mode of " +
                   format.name;
            return false;
        }
    }
    // Byte 2 of the Mode 2 subheader is the submode; its bit 5 marks Form 2,
    // whose 2324 bytes are not 2048 bytes of user data.
    if (format.subheader >= 0 && (sector[format.subheader + 2] & SUBMODE_FORM2) != 0) {
        *why = "it is a Mode 2 Form 2 sector";
        return false;
    }
    return true;
}

bool take_user_data(const uint8_t* sector, const SectorFormat& format, uint8_t* out, std::string* why)
{
    if (!holds_user_data(sector, format, why)) {
        return false;
    }
    memcpy(out, sector + format.user_data, USER_DATA_SIZE);
    return true;
}

bool read_user_data(int fd, int64_t offset, const SectorFormat& format, const char* file_name, uint8_t* out,
                    std::string* why)
{
    uint8_t sector[RAW_SECTOR_SIZE];
    struct iovec part = {sector, format.size};
    ssize_t got;
    do {
        got = sector_preadv(fd, &part, 1, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        *why = std::string("'") + file_name + "': " + strerror(errno);
        return false;
    }
    if (got < static_cast<ssize_t>(format.size)) {
        *why = std::string("'") + file_name + (got == 0 ? "' ends before it" : "' ends inside it");
        return false;
    }
    return take_user_data(sector, format, out, why);
}

static bool window_holds(const SectorReadAhead& ahead, int fd, int64_t offset, size_t size)
{
    return ahead.fd == fd && offset >= ahead.start &&
           offset + static_cast<int64_t>(size) <= ahead.start + static_cast<int64_t>(ahead.length);
}

// Reads from offset up to end, at most a window's worth; false when not
// even the one sector at offset comes back whole.
static bool fill_window(SectorReadAhead* ahead, int fd, int64_t offset, int64_t end, const SectorFormat& format)
{
    ahead->fd = -1;
    const int64_t room = static_cast<int64_t>(READ_AHEAD_SECTORS) * format.size;
    const int64_t wanted = end - offset < room ? end - offset : room;
    if (wanted <= format.size) {
        return false;  // a lone sector is read as such
    }
    if (ahead->window.size() < static_cast<size_t>(wanted)) {
        ahead->window.resize(static_cast<size_t>(room));
    }
    struct iovec part = {ahead->window.data(), static_cast<size_t>(wanted)};
    ssize_t got;
    do {
        got = sector_preadv(fd, &part, 1, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    if (got < static_cast<ssize_t>(format.size)) {
        return false;
    }
    ahead->fd = fd;
    ahead->start = offset;
    ahead->length = static_cast<size_t>(got);
    return true;
}

const uint8_t* user_data_ahead(SectorReadAhead* ahead, int fd, int64_t offset, int64_t end, const SectorFormat& format,
                               const char* file_name, uint8_t* scratch, std::string* why)
{
    if (!window_holds(*ahead, fd, offset, format.size) && !fill_window(ahead, fd, offset, end, format)) {
        return read_user_data(fd, offset, format, file_name, scratch, why) ? scratch : nullptr;
    }
    const uint8_t* sector = ahead->window.data() + (offset - ahead->start);
    return holds_user_data(sector, format, why) ? sector + format.user_data : nullptr;
}
