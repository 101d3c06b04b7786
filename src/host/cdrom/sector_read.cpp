#include "host/cdrom/sector_read.h"

#include <errno.h>
#include <string.h>

const SectorFormat SECTOR_AUDIO = {"AUDIO", 2352, -1, -1};
const SectorFormat SECTOR_MODE1_2048 = {"MODE1/2048", 2048, -1, 0};
const SectorFormat SECTOR_MODE1_2352 = {"MODE1/2352", 2352, -1, 16};
const SectorFormat SECTOR_MODE2_2048 = {"MODE2/2048", 2048, -1, 0};
const SectorFormat SECTOR_MODE2_2324 = {"MODE2/2324", 2324, -1, -1};
const SectorFormat SECTOR_MODE2_2332 = {"MODE2/2332", 2332, 0, 8};
const SectorFormat SECTOR_MODE2_2336 = {"MODE2/2336", 2336, 0, 8};
const SectorFormat SECTOR_MODE2_2352 = {"MODE2/2352", 2352, 16, 24};

ssize_t (*sector_preadv)(int, const struct iovec*, int, off_t) = preadv;

enum { USER_DATA_SIZE = 2048, SUBHEADER_SIZE = 8, SUBMODE_FORM2 = 0x20 };

// Sectors a window holds: about 150 KB of raw sectors, enough that the
// system call per window costs little beside copying its bytes.
enum { READ_AHEAD_SECTORS = 64 };

// Byte 2 of the subheader is the submode; its bit 5 marks Form 2, whose
// 2324 bytes are not 2048 bytes of user data.
static bool is_form2(const uint8_t* subheader)
{
    return (subheader[2] & SUBMODE_FORM2) != 0;
}

bool read_user_data(int fd, int64_t offset, const SectorFormat& format, const char* file_name,
                    uint8_t* out, std::string* why)
{
    // A Mode 2 subheader sits right before the user data: one read fetches
    // both, the data going straight to its destination.
    uint8_t subheader[SUBHEADER_SIZE];
    struct iovec parts[2];
    int count = 0;
    int64_t start = offset + format.user_data;
    if (format.subheader >= 0) {
        parts[count++] = {subheader, SUBHEADER_SIZE};
        start = offset + format.subheader;
    }
    parts[count++] = {out, USER_DATA_SIZE};
    const ssize_t wanted = (format.subheader >= 0 ? SUBHEADER_SIZE : 0) + USER_DATA_SIZE;

    ssize_t got;
    do {
        got = sector_preadv(fd, parts, count, (off_t)start);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        *why = std::string("'") + file_name + "': " + strerror(errno);
        return false;
    }
    if (got < wanted) {
        *why = std::string("'") + file_name + (got == 0 ? "' ends before it" : "' ends inside it");
        return false;
    }
    if (format.subheader >= 0 && is_form2(subheader)) {
        *why = "it is a Mode 2 Form 2 sector";
        return false;
    }
    return true;
}

static bool window_holds(const SectorReadAhead& ahead, int fd, int64_t offset, size_t size)
{
    return ahead.fd == fd && offset >= ahead.start && offset + (int64_t)size <= ahead.start + (int64_t)ahead.length;
}

// Reads from offset up to end, at most a window's worth; false when not
// even the one sector at offset comes back whole.
static bool fill_window(SectorReadAhead* ahead, int fd, int64_t offset, int64_t end, const SectorFormat& format)
{
    ahead->fd = -1;
    const int64_t room = (int64_t)READ_AHEAD_SECTORS * format.size;
    const int64_t wanted = end - offset < room ? end - offset : room;
    if (wanted <= format.size)
        return false;  // a lone sector is read as such
    if (ahead->window.size() < (size_t)wanted)
        ahead->window.resize((size_t)room);
    struct iovec part = {ahead->window.data(), (size_t)wanted};
    ssize_t got;
    do {
        got = sector_preadv(fd, &part, 1, (off_t)offset);
    } while (got < 0 && errno == EINTR);
    if (got < (ssize_t)format.size)
        return false;
    ahead->fd = fd;
    ahead->start = offset;
    ahead->length = (size_t)got;
    return true;
}

bool read_user_data_ahead(SectorReadAhead* ahead, int fd, int64_t offset, int64_t end,
                          const SectorFormat& format, const char* file_name, uint8_t* out,
                          std::string* why)
{
    if (!window_holds(*ahead, fd, offset, format.size) && !fill_window(ahead, fd, offset, end, format))
        return read_user_data(fd, offset, format, file_name, out, why);
    const uint8_t* sector = ahead->window.data() + (offset - ahead->start);
    if (format.subheader >= 0 && is_form2(sector + format.subheader)) {
        *why = "it is a Mode 2 Form 2 sector";
        return false;
    }
    memcpy(out, sector + format.user_data, USER_DATA_SIZE);
    return true;
}
