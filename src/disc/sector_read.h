// SPDX-License-Identifier: GPL-3.0-or-later
// How the 2048 user-data bytes of one sector lie in an image file, and the
// one read that fetches them. Raw sectors are checked as a drive checks
// them (sector_check.h): a sector whose EDC fails is mended by its P/Q
// parity or not taken at all.
#pragma once

#include <stdint.h>
#include <string>
#include <sys/types.h>
#include <sys/uio.h>
#include <vector>

// A raw sector: the sync pattern, a header whose bytes 12 to 14 are its
// address (BCD minute, second, frame) and byte 15 its mode, and the rest as
// the mode lays it out. Sector 0 is at 00:02:00.
enum { RAW_SECTOR_SIZE = 2352, SECTOR_SYNC_SIZE = 12, SECTOR_ADDRESS = 12, SECTOR_MODE_BYTE = 15 };
enum { SECTOR_ADDRESS_SHIFT = 150 };
extern const uint8_t SECTOR_SYNC[SECTOR_SYNC_SIZE];

// The address a raw sector's header gives, in sectors from 00:00:00; -1
// when its bytes are no BCD address.
int32_t sector_header_address(const uint8_t* sector);

struct SectorFormat {
    const char* name;    // as a cue sheet writes the track mode
    uint16_t size;       // bytes the image stores per sector: the last `size` of the raw sector
    int16_t subheader;   // offset of the Mode 2 subheader, -1 when there is none
    int16_t user_data;   // offset of the user data, -1 for sectors without (audio)
    int8_t mode;         // the mode a raw sector's header must carry (byte 15), 0 when
                         // the image stores no header
    int8_t parity_mode;  // the mode whose EDC and P/Q parity the stored bytes keep (1, or 2
                         // for Form 1), 0 when they keep none
};

extern const SectorFormat SECTOR_AUDIO;           // AUDIO
extern const SectorFormat SECTOR_MODE1_2048;      // MODE1/2048, ISO images
extern const SectorFormat SECTOR_MODE1_2352;      // MODE1/2352
extern const SectorFormat SECTOR_MODE2_2048;      // MODE2/2048 (Form 1 user data only)
extern const SectorFormat SECTOR_MODE2_2324;      // MODE2/2324 (Form 2 only)
extern const SectorFormat SECTOR_MODE2_2332;      // MODE2/2332
extern const SectorFormat SECTOR_MODE2_2336;      // MODE2/2336
extern const SectorFormat SECTOR_MODE2_2352;      // MODE2/2352
extern const SectorFormat SECTOR_MODE2_FORMLESS;  // cdrdao's MODE2: 2336 bytes, no subheader, no 2048-byte user data

inline bool sector_is_data(const SectorFormat& format)
{
    return format.user_data >= 0;
}

// True when one stored sector (format.size bytes at `sector`) is of its
// format: a raw sector begins with the sync pattern (00, ten FF, 00) and
// carries its format's mode; a Mode 2 sector is Form 1. False, with *why,
// otherwise. Its EDC is not looked at.
bool sector_is_of_format(const uint8_t* sector, const SectorFormat& format, std::string* why);

// What was done to a sector to take its user data.
struct SectorTaken {
    int mended = 0;         // the bytes its P/Q parity mended, 0 when none needed mending
    bool unsealed = false;  // its EDC and both parity fields are all zeros: taken as stored
};

// Takes the 2048 user-data bytes out of one stored sector into
// out[0..2047]. It must be of its format, and where the format keeps an
// EDC the EDC must hold; when it does not, the sector's P/Q parity mends
// it. A sector whose EDC and parity were never written (all zeros, as
// tools that make raw images of 2048-byte data leave them) is taken as it
// is stored. Where the format stores a header, its address must be
// `address` (sectors from 00:00:00; -1 takes any), as a drive finds a
// sector by it. False, with *why, when the sector is not what the image
// says it is or cannot be mended: its bytes are never taken as data.
bool take_user_data(const uint8_t* sector, const SectorFormat& format, int32_t address, uint8_t* out,
                    SectorTaken* taken, std::string* why);

// Reads the format.size bytes of the sector stored at byte `offset` of
// `fd` into sector[]. On failure *why says why, naming the file as
// `file_name`.
bool read_stored_sector(int fd, int64_t offset, const SectorFormat& format, const char* file_name, uint8_t* sector,
                        std::string* why);

// read_stored_sector, then take_user_data.
bool read_user_data(int fd, int64_t offset, const SectorFormat& format, const char* file_name, int32_t address,
                    uint8_t* out, SectorTaken* taken, std::string* why);

// The note that says sector lsn of `source` was mended.
std::string mended_sector_note(int32_t lsn, const char* source, int mended);

// Sectors read ahead of the one asked for: a window of consecutive bytes
// of one image file, filled by one read and handed out a sector at a time.
// A stream read sector by sector then costs a system call per window
// rather than per sector. It is all of the host's: the run still asks for
// one sector at a time, in order.
struct SectorReadAhead {
    int fd = -1;        // the file the window holds bytes of; -1 when empty
    int64_t start = 0;  // file offset of window[0]
    size_t length = 0;  // bytes held
    std::vector<uint8_t> window;
};

// The user data of the sector stored at byte `offset` of `fd`, answered
// from the window when it holds the sector and otherwise after refilling
// it from `offset`, at most up to `end` (where the run of sectors of this
// format ends in the file): a pointer into the window, valid until the next
// read. When the window cannot be filled, the sector is read on its own
// into `scratch` (as read_user_data), so that what fails and why is
// decided by that sector alone; a mended sector's user data is put in
// `scratch` too (address and *taken as take_user_data). nullptr, with
// *why, on failure.
const uint8_t* user_data_ahead(SectorReadAhead* ahead, int fd, int64_t offset, int64_t end, const SectorFormat& format,
                               const char* file_name, int32_t address, uint8_t* scratch, SectorTaken* taken,
                               std::string* why);

// The system call behind read_user_data and user_data_ahead; tests
// point it elsewhere to make the disc fail.
extern ssize_t (*sector_preadv)(int fd, const struct iovec* iov, int iovcnt, off_t offset);
