// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/sector_read.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "disc/report.h"
#include "disc/sector_check.h"

const uint8_t SECTOR_SYNC[SECTOR_SYNC_SIZE] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// MODE2/2336 keeps all of a Form 1 sector but its sync and header, so its
// EDC and parity too; what MODE2/2332 leaves out of them is not known
// here, and its sectors are taken unchecked.
const SectorFormat SECTOR_AUDIO = {"AUDIO", 2352, -1, -1, 0, 0};
const SectorFormat SECTOR_MODE1_2048 = {"MODE1/2048", 2048, -1, 0, 0, 0};
const SectorFormat SECTOR_MODE1_2352 = {"MODE1/2352", 2352, -1, 16, 1, 1};
const SectorFormat SECTOR_MODE2_2048 = {"MODE2/2048", 2048, -1, 0, 0, 0};
const SectorFormat SECTOR_MODE2_2324 = {"MODE2/2324", 2324, -1, -1, 0, 0};
const SectorFormat SECTOR_MODE2_2332 = {"MODE2/2332", 2332, 0, 8, 0, 0};
const SectorFormat SECTOR_MODE2_2336 = {"MODE2/2336", 2336, 0, 8, 0, 2};
const SectorFormat SECTOR_MODE2_2352 = {"MODE2/2352", 2352, 16, 24, 2, 2};
const SectorFormat SECTOR_MODE2_FORMLESS = {"MODE2/2336 formless", 2336, -1, -1, 0, 0};

ssize_t (*sector_preadv)(int, const struct iovec*, int, off_t) = preadv;

enum { USER_DATA_SIZE = 2048, SUBMODE_FORM2 = 0x20 };

// Sectors a window holds: about 150 KB of raw sectors, enough that the
// system call per window costs little beside copying its bytes.
enum { READ_AHEAD_SECTORS = 64 };

bool sector_is_of_format(const uint8_t* sector, const SectorFormat& format, std::string* why)
{
    if (format.mode != 0) {
        if (memcmp(sector, SECTOR_SYNC, SECTOR_SYNC_SIZE) != 0) {
            *why = std::string("it does not begin with the sync pattern of a ") + format.name + " sector";
            return false;
        }
        if (sector[SECTOR_MODE_BYTE] != format.mode) {
            *why = std::string("its header says mode ") + std::to_string(sector[SECTOR_MODE_BYTE]) +
                   ", not the mode of " + format.name;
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

// True when the stored sector's EDC holds, or its format keeps none.
static bool edc_holds(const uint8_t* sector, const SectorFormat& format)
{
    if (format.parity_mode == 0) {
        return true;
    }
    const EdcSpan span = edc_span(format.parity_mode);
    return edc_matches(sector + span.from - (RAW_SECTOR_SIZE - format.size), static_cast<size_t>(span.length));
}

int32_t sector_header_address(const uint8_t* sector)
{
    int32_t digits[3];
    for (int i = 0; i < 3; i++) {
        const int high = sector[SECTOR_ADDRESS + i] >> 4;
        const int low = sector[SECTOR_ADDRESS + i] & 0x0F;
        if (high > 9 || low > 9) {
            return -1;
        }
        digits[i] = high * 10 + low;
    }
    if (digits[1] > 59 || digits[2] > 74) {
        return -1;
    }
    return (digits[0] * 60 + digits[1]) * 75 + digits[2];
}

static std::string msf_text(int32_t address)
{
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(address / 4500), static_cast<int>(address / 75 % 60),
             static_cast<int>(address % 75));
    return text;
}

// True when a stored sector carries no header, or one with `address`. A
// sector whose header names another place (one copied over its neighbour,
// whose EDC holds) is not the one asked for, as a drive that cannot find
// the sector answers.
static bool address_matches(const uint8_t* sector, const SectorFormat& format, int32_t address, std::string* why)
{
    if (format.mode == 0 || address < 0) {
        return true;
    }
    const int32_t found = sector_header_address(sector);
    if (found == address) {
        return true;
    }
    *why = found < 0 ? "its header holds no address" : "its header gives the address " + msf_text(found);
    *why += ", not " + msf_text(address) + ": it is not the sector asked for";
    return false;
}

// True when the EDC and both parity fields of a stored sector (of a format
// that keeps them) are all zeros: the sector was never sealed, as tools
// that build raw images from 2048-byte data leave it. A Mode 1 sector
// keeps 8 zero bytes between its EDC and its P parity, which are no field.
static bool never_sealed(const uint8_t* sector, const SectorFormat& format)
{
    enum { PARITY_START = 2076 };
    const int shift = RAW_SECTOR_SIZE - format.size;
    const EdcSpan span = edc_span(format.parity_mode);
    const uint8_t* edc = sector + span.from + span.length - shift;
    for (int i = 0; i < 4; i++) {
        if (edc[i] != 0) {
            return false;
        }
    }
    for (int i = PARITY_START - shift; i < format.size; i++) {
        if (sector[i] != 0) {
            return false;
        }
    }
    return true;
}

// Where the user data of a stored sector stands: in the sector when it is
// whole and of its format (or never sealed), in `spare` when its parity
// mended it, nowhere (nullptr, with *why) otherwise. A sector that lacks
// the sync pattern is not mended: the parity does not cover it, and such a
// sector is rather one of another format. Its address is checked last, on
// the mended bytes: the parity of a Mode 1 sector covers its header.
static const uint8_t* checked_user_data(const uint8_t* sector, const SectorFormat& format, int32_t address,
                                        uint8_t* spare, SectorTaken* taken, std::string* why)
{
    *taken = SectorTaken{};
    const bool of_format = sector_is_of_format(sector, format, why);
    const bool sealed = of_format && edc_holds(sector, format);
    if (sealed || (of_format && never_sealed(sector, format))) {
        taken->unsealed = !sealed;
        return address_matches(sector, format, address, why) ? sector + format.user_data : nullptr;
    }
    if (format.parity_mode == 0 || (format.mode != 0 && memcmp(sector, SECTOR_SYNC, SECTOR_SYNC_SIZE) != 0)) {
        return nullptr;
    }
    // The stored bytes are the end of a raw sector; what a 2336-byte
    // sector leaves out is the sync and a Mode 2 header, which its parity
    // takes as zeros.
    uint8_t raw[RAW_SECTOR_SIZE] = {};
    const int shift = RAW_SECTOR_SIZE - format.size;
    memcpy(raw + shift, sector, format.size);
    if (shift > 0) {
        memcpy(raw, SECTOR_SYNC, SECTOR_SYNC_SIZE);
        raw[SECTOR_MODE_BYTE] = static_cast<uint8_t>(format.parity_mode);
    }
    std::string still;
    const int changed = mend_raw_sector(raw, format.parity_mode);
    if (changed > 0 && sector_is_of_format(raw + shift, format, &still)) {
        if (!address_matches(raw + shift, format, address, why)) {
            return nullptr;
        }
        memcpy(spare, raw + shift + format.user_data, USER_DATA_SIZE);
        taken->mended = changed;
        return spare;
    }
    if (of_format) {
        *why = "its EDC does not match its bytes, and its P/Q parity cannot mend it";
    }
    return nullptr;
}

bool take_user_data(const uint8_t* sector, const SectorFormat& format, int32_t address, uint8_t* out,
                    SectorTaken* taken, std::string* why)
{
    const uint8_t* data = checked_user_data(sector, format, address, out, taken, why);
    if (data != nullptr && data != out) {
        memcpy(out, data, USER_DATA_SIZE);
    }
    return data != nullptr;
}

bool read_stored_sector(int fd, int64_t offset, const SectorFormat& format, const char* file_name, uint8_t* sector,
                        std::string* why)
{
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
    return true;
}

bool read_user_data(int fd, int64_t offset, const SectorFormat& format, const char* file_name, int32_t address,
                    uint8_t* out, SectorTaken* taken, std::string* why)
{
    uint8_t sector[RAW_SECTOR_SIZE];
    *taken = SectorTaken{};
    return read_stored_sector(fd, offset, format, file_name, sector, why) &&
           take_user_data(sector, format, address, out, taken, why);
}

std::string mended_sector_note(int32_t lsn, const char* source, int mended)
{
    return report_text(
        "sector %ld of '%s' corrected: its EDC did not match its bytes, and its P/Q parity mended %d byte%s",
        static_cast<long>(lsn), source, mended, mended == 1 ? "" : "s");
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
                               const char* file_name, int32_t address, uint8_t* scratch, SectorTaken* taken,
                               std::string* why)
{
    if (!window_holds(*ahead, fd, offset, format.size) && !fill_window(ahead, fd, offset, end, format)) {
        return read_user_data(fd, offset, format, file_name, address, scratch, taken, why) ? scratch : nullptr;
    }
    return checked_user_data(ahead->window.data() + (offset - ahead->start), format, address, scratch, taken, why);
}
