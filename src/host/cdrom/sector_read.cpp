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
    // Byte 2 of the subheader is the submode; its bit 5 marks Form 2, whose
    // 2324 bytes are not 2048 bytes of user data.
    if (format.subheader >= 0 && (subheader[2] & SUBMODE_FORM2)) {
        *why = "it is a Mode 2 Form 2 sector";
        return false;
    }
    return true;
}
