// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/wave_file.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "base/byte_order.h"
#include "disc/checked_math.h"

namespace {

enum { CHUNK_HEADER = 8, PCM_FORMAT = 1, FMT_MIN_SIZE = 16 };

// Chunks walked at most before the data chunk. Writers put a handful there
// (fmt, fact, LIST, bext, JUNK); without a bound, a large file of empty
// chunks would cost a read every 8 bytes.
enum { MAX_CHUNKS_BEFORE_DATA = 256 };

bool read_at(int fd, int64_t offset, uint8_t* out, size_t n, std::string* why)
{
    ssize_t got;
    do {
        got = pread(fd, out, n, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(n)) {
        return true;
    }
    *why = got < 0 ? strerror(errno) : "the WAVE file ends inside a chunk header";
    return false;
}

}  // namespace

bool find_wave_samples(int fd, int64_t size, int64_t* start, int64_t* length, std::string* why)
{
    uint8_t head[12];
    if (!read_at(fd, 0, head, sizeof head, why)) {
        return false;
    }
    if (memcmp(head, "RIFF", 4) != 0 || memcmp(head + 8, "WAVE", 4) != 0) {
        *why = "it is not a RIFF WAVE file";
        return false;
    }
    bool have_format = false;
    int chunks = 0;
    for (int64_t at = sizeof head; at + CHUNK_HEADER <= size; chunks++) {
        if (chunks == MAX_CHUNKS_BEFORE_DATA) {
            *why =
                "its data chunk does not come within its first " + std::to_string(MAX_CHUNKS_BEFORE_DATA) + " chunks";
            return false;
        }
        uint8_t chunk[CHUNK_HEADER + FMT_MIN_SIZE];
        if (!read_at(fd, at, chunk, CHUNK_HEADER, why)) {
            return false;
        }
        const int64_t chunk_size = get_le32(chunk + 4);
        if (memcmp(chunk, "fmt ", 4) == 0) {
            if (chunk_size < FMT_MIN_SIZE || !read_at(fd, at + CHUNK_HEADER, chunk + CHUNK_HEADER, FMT_MIN_SIZE, why)) {
                *why = "its fmt chunk is cut short";
                return false;
            }
            const uint8_t* f = chunk + CHUNK_HEADER;
            if (get_le16(f) != PCM_FORMAT || get_le16(f + 2) != 2 || get_le32(f + 4) != 44100 ||
                get_le16(f + 14) != 16) {
                *why = "it holds " + std::to_string(get_le16(f + 14)) + "-bit, " + std::to_string(get_le16(f + 2)) +
                       "-channel " + (get_le16(f) == PCM_FORMAT ? "PCM" : "non-PCM") + " sound at " +
                       std::to_string(get_le32(f + 4)) + " Hz; a CD track is 16-bit stereo PCM at 44100 Hz";
                return false;
            }
            have_format = true;
        } else if (memcmp(chunk, "data", 4) == 0) {
            if (!have_format) {
                *why = "its data chunk comes before any fmt chunk";
                return false;
            }
            *start = at + CHUNK_HEADER;
            // A writer that did not know the length leaves it too large.
            *length = chunk_size < size - *start ? chunk_size : size - *start;
            return true;
        }
        // Chunks are padded to even sizes.
        if (!checked_add(at, CHUNK_HEADER + chunk_size + (chunk_size & 1), &at)) {
            break;
        }
    }
    *why = "it holds no data chunk";
    return false;
}
