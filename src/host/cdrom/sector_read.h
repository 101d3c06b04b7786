// How the 2048 user-data bytes of one sector lie in an image file, and the
// one read that fetches them.
#pragma once

#include <stdint.h>
#include <string>
#include <sys/types.h>
#include <sys/uio.h>

struct SectorFormat {
    const char* name;   // as a cue sheet writes the track mode
    uint16_t size;      // bytes the image stores per sector
    int16_t subheader;  // offset of the Mode 2 subheader, -1 when there is none
    int16_t user_data;  // offset of the user data, -1 for sectors without (audio)
};

extern const SectorFormat SECTOR_AUDIO;          // AUDIO
extern const SectorFormat SECTOR_MODE1_2048;     // MODE1/2048, ISO images
extern const SectorFormat SECTOR_MODE1_2352;     // MODE1/2352
extern const SectorFormat SECTOR_MODE2_2048;     // MODE2/2048 (Form 1 user data only)
extern const SectorFormat SECTOR_MODE2_2324;     // MODE2/2324 (Form 2 only)
extern const SectorFormat SECTOR_MODE2_2332;     // MODE2/2332
extern const SectorFormat SECTOR_MODE2_2336;     // MODE2/2336
extern const SectorFormat SECTOR_MODE2_2352;     // MODE2/2352

inline bool sector_is_data(const SectorFormat& format) { return format.user_data >= 0; }

// Reads the user data of the sector stored at byte `offset` of `fd` into
// out[0..2047]. Mode 2 sectors must be Form 1. On failure *why says why,
// naming the file as `file_name`.
bool read_user_data(int fd, int64_t offset, const SectorFormat& format, const char* file_name,
                    uint8_t* out, std::string* why);

// The system call behind read_user_data; tests point it elsewhere to make
// the disc fail.
extern ssize_t (*sector_preadv)(int fd, const struct iovec* iov, int iovcnt, off_t offset);
