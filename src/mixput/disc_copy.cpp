// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixput/disc_copy.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "disc/sector_check.h"
#include "disc/sector_edc.h"
#include "mixput/lone_sectors.h"

namespace {

// The most one call copies inside the kernel.
constexpr size_t MOST_AT_ONCE = size_t{1} << 30;

// Sectors moved by one read and one write: about 600 KB of raw sectors.
enum { CHUNK_SECTORS = 256, RAW_SIZE = 2352, USER_SIZE = 2048, MODE2_HEADER = 16, MODE_BYTE = 15 };

bool write_all(int fd, const uint8_t* bytes, size_t n, std::string* why)
{
    while (n > 0) {
        const ssize_t put = write(fd, bytes, n);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            *why = strerror(put < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

// Puts 2048 bytes of new user data into a stored sector and gives it the
// EDC and parity they need. A MODE2/2336 sector is a raw sector without
// sync and header, which Mode 2 parity counts as zeros anyway.
void put_user_data(uint8_t* sector, const SectorFormat& format, const uint8_t* data)
{
    memcpy(sector + format.user_data, data, USER_SIZE);
    if (format.size == RAW_SIZE) {
        seal_raw_sector(sector);
    } else if (format.size == SECTOR_MODE2_2336.size && format.subheader == 0) {
        uint8_t raw[RAW_SIZE] = {};
        raw[MODE_BYTE] = 2;
        memcpy(raw + MODE2_HEADER, sector, format.size);
        seal_raw_sector(raw);
        memcpy(sector, raw + MODE2_HEADER, format.size);
    }
}

// Copies `count` untouched sectors from lsn to fd's position inside the
// kernel, without their bytes passing through the program. Answers how
// many whole sectors it copied, fd's position right after them: all of
// them, or fewer where the kernel or the file system refuses or a call
// fails (the caller then moves the rest itself, and meets and tells any
// failure there). *usable is cleared after a refusal or failure, so that
// later sectors go the plain way at once.
int32_t copy_in_kernel(const DiscSource* source, int32_t lsn, int32_t count, size_t sector_size, int fd, bool* usable)
{
    int in = -1;
    int64_t from = 0;
    if (!source->stored_in_file(lsn, count, &in, &from)) {
        return 0;
    }
    const uint64_t total = static_cast<uint64_t>(count) * sector_size;
    uint64_t done = 0;
    loff_t at = static_cast<loff_t>(from);
    while (done < total) {
        const uint64_t left = total - done;
        const size_t ask = left < MOST_AT_ONCE ? static_cast<size_t>(left) : MOST_AT_ONCE;
        const ssize_t got = copy_file_range(in, &at, fd, nullptr, ask, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Refused (another file system, a kernel without it), failed,
            // or the image ends early: what the plain way says of it.
            *usable = false;
            break;
        }
        done += static_cast<uint64_t>(got);
    }
    // A sector copied in part is copied again whole, the plain way.
    const uint64_t whole = done - done % sector_size;
    if (whole != done && lseek(fd, -static_cast<off_t>(done - whole), SEEK_CUR) < 0) {
        *usable = false;
        return -1;
    }
    return static_cast<int32_t>(whole / sector_size);
}

// Whether sector lsn of the original, stored as `stored`, reads as the
// converter reads it: at once where it is sealed and whole, otherwise
// through the source, which mends it or says why not and tells the user.
bool original_sector_reads(DiscSource* source, const LaidTrack& track, int32_t lsn, const uint8_t* stored,
                           std::string* why)
{
    if (stored_sector_sound(track, lsn, stored)) {
        return true;
    }
    uint8_t scratch[USER_SIZE];
    return source->read_in_place(lsn, scratch, why) != nullptr;
}

// The first sector from lsn on that lies in a place, or `end`.
int32_t next_place_sector(const std::vector<MoviePlace>& places, size_t next_place, int32_t lsn, int32_t end)
{
    if (next_place < places.size() && places[next_place].block < end) {
        return places[next_place].block > lsn ? places[next_place].block : lsn;
    }
    return end;
}

}  // namespace

uint32_t user_data_check(const uint8_t* data)
{
    return sector_edc(data, USER_SIZE);
}

std::string why_place_unwritable(const DiscLayout& layout, const MoviePlace& place)
{
    for (int32_t lsn = place.block; lsn < place.block + place.sectors; lsn++) {
        const LaidExtent* extent = find_extent(layout, lsn);
        const SectorFormat& format = *layout.tracks[extent->track].format;
        const bool rebuilt = format.size == RAW_SIZE || format.size == USER_SIZE ||
                             (format.size == SECTOR_MODE2_2336.size && format.subheader == 0);
        if (!rebuilt) {
            return std::string("its sectors are ") + format.name + ", whose EDC and parity mixput cannot rebuild";
        }
    }
    return "";
}

bool write_disc_copy(DiscSource* source, const OutputPlan& plan, std::vector<MoviePlace>* moving, int fd,
                     void (*done)(int64_t sectors, int64_t bytes), CopyFailure* failed, std::string* why)
{
    *failed = CopyFailure();
    std::vector<MoviePlace>& places = *moving;
    for (MoviePlace& place : places) {
        place.written.clear();
        place.written.reserve(static_cast<size_t>(place.sectors));
    }
    const DiscLayout& layout = *source->layout();
    std::vector<uint8_t> chunk(static_cast<size_t>(CHUNK_SECTORS) * RAW_SIZE);
    uint8_t data[USER_SIZE];
    size_t next_place = 0;
    int64_t sectors = 0, bytes = 0;
    bool kernel_copy = true;
    int32_t count = 0;
    size_t found_read = 0;  // into the place's read_by_find
    for (size_t e = 0; e < layout.extents.size(); e++) {
        if (!plan.written[e]) {
            continue;
        }
        const LaidExtent& extent = layout.extents[e];
        const SectorFormat& format = *layout.tracks[extent.track].format;
        const int32_t end = extent.first + extent.count;
        for (int32_t at = extent.first; at < end; at += count) {
            while (next_place < places.size() && at >= places[next_place].block + places[next_place].sectors) {
                next_place++;
            }
            const int32_t untouched = next_place_sector(places, next_place, at, end) - at;
            if (untouched > 0 && extent.file >= 0 && kernel_copy) {
                count = copy_in_kernel(source, at, untouched, format.size, fd, &kernel_copy);
                if (count < 0) {
                    *why = strerror(errno);
                    return false;
                }
                if (count > 0) {
                    sectors += count;
                    bytes += static_cast<int64_t>(count) * format.size;
                    done(sectors, bytes);
                    continue;
                }
            }
            count = end - at < CHUNK_SECTORS ? end - at : CHUNK_SECTORS;
            const size_t length = static_cast<size_t>(count) * format.size;
            if (extent.file < 0) {
                memset(chunk.data(), 0, length);
            } else if (!source->read_stored(at, count, chunk.data(), why)) {
                return false;
            }
            for (int32_t i = 0; i < count; i++) {
                const int32_t lsn = at + i;
                while (next_place < places.size() && lsn >= places[next_place].block + places[next_place].sectors) {
                    next_place++;
                }
                if (next_place == places.size() || lsn < places[next_place].block) {
                    continue;
                }
                MoviePlace& place = places[next_place];
                uint8_t* sector = chunk.data() + static_cast<size_t>(i) * format.size;
                if (lsn == place.block) {
                    found_read = 0;
                }
                while (found_read < place.read_by_find.size() && place.read_by_find[found_read] < lsn) {
                    found_read++;
                }
                const bool read_before =
                    found_read < place.read_by_find.size() && place.read_by_find[found_read] == lsn;
                if (!read_before && !original_sector_reads(source, layout.tracks[extent.track], lsn, sector, why)) {
                    failed->place = &place;
                    failed->sector = lsn;
                    return false;
                }
                if (!new_stream_take(place.movie, data, USER_SIZE, why)) {
                    failed->place = &place;
                    return false;
                }
                // What follows the original stream in its last sector is
                // none of the movie's: it keeps its bytes.
                const uint64_t from = static_cast<uint64_t>(lsn - place.block) * USER_SIZE;
                if (place.old_bytes < from + USER_SIZE) {
                    const size_t kept = place.old_bytes > from ? static_cast<size_t>(place.old_bytes - from) : 0;
                    memcpy(data + kept, sector + format.user_data + kept, USER_SIZE - kept);
                }
                put_user_data(sector, format, data);
                place.written.push_back(user_data_check(data));
            }
            if (!write_all(fd, chunk.data(), length, why)) {
                return false;
            }
            sectors += count;
            bytes += static_cast<int64_t>(length);
            done(sectors, bytes);
        }
    }
    return true;
}
