// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc/chd/chd_map.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "base/bit_reader.h"
#include "disc/checked_math.h"

namespace {

enum { MAP_HEADER_SIZE = 16, SYMBOLS = 16, MAX_CODE_BITS = 8, LENGTH_FIELD_BITS = 4 };

// Symbols of the compressed map beyond the base types: runs of the
// previous type, and the short forms of SELF and PARENT references.
enum {
    RLE_SMALL = 7,
    RLE_LARGE = 8,
    SELF_SAME = 9,
    SELF_NEXT = 10,
    PARENT_SELF = 11,
    PARENT_SAME = 12,
    PARENT_NEXT = 13
};

// The map's Huffman code: a table of code lengths, run-length coded, and
// its canonical codes (the longest codes take the smallest values), looked
// up by the next MAX_CODE_BITS bits.
struct TypeCode {
    uint8_t symbol[1 << MAX_CODE_BITS];
    uint8_t bits[1 << MAX_CODE_BITS];  // 0: no code begins so
};

bool read_type_code(BitReader* in, TypeCode* code, std::string* why)
{
    uint8_t length[SYMBOLS] = {0};
    int n = 0;
    while (n < SYMBOLS) {
        uint32_t field = bit_reader_take(*in, LENGTH_FIELD_BITS);
        if (field != 1) {
            length[n++] = static_cast<uint8_t>(field);
            continue;
        }
        field = bit_reader_take(*in, LENGTH_FIELD_BITS);
        if (field == 1) {
            length[n++] = 1;
            continue;
        }
        const int run = static_cast<int>(bit_reader_take(*in, LENGTH_FIELD_BITS)) + 3;
        if (n + run > SYMBOLS) {
            *why = "its map's code table runs past the last symbol";
            return false;
        }
        for (int i = 0; i < run; i++) {
            length[n++] = static_cast<uint8_t>(field);
        }
    }
    int count[MAX_CODE_BITS + 1] = {0};
    for (int s = 0; s < SYMBOLS; s++) {
        if (length[s] > MAX_CODE_BITS) {
            *why = "its map's code table has a code longer than 8 bits";
            return false;
        }
        count[length[s]]++;
    }
    uint32_t start[MAX_CODE_BITS + 1] = {0};
    uint32_t cur = 0;
    for (int l = MAX_CODE_BITS; l >= 1; l--) {
        start[l] = cur;
        if (l > 1 && (cur + static_cast<uint32_t>(count[l])) % 2 != 0) {
            *why = "its map's code table is not a valid prefix code";
            return false;
        }
        cur = (cur + static_cast<uint32_t>(count[l])) / 2;
    }
    memset(code->bits, 0, sizeof code->bits);
    for (int s = 0; s < SYMBOLS; s++) {
        const int l = length[s];
        if (l == 0) {
            continue;
        }
        const uint32_t value = start[l]++;
        const uint32_t first = value << (MAX_CODE_BITS - l);
        const uint32_t last = (value + 1) << (MAX_CODE_BITS - l);
        if (last > (1u << MAX_CODE_BITS)) {
            *why = "its map's code table is not a valid prefix code";
            return false;
        }
        for (uint32_t i = first; i < last; i++) {
            code->symbol[i] = static_cast<uint8_t>(s);
            code->bits[i] = static_cast<uint8_t>(l);
        }
    }
    return true;
}

bool read_symbol(BitReader* in, const TypeCode& code, int* symbol, std::string* why)
{
    const uint32_t next = bit_reader_peek(*in, MAX_CODE_BITS);
    if (code.bits[next] == 0) {
        *why = "its map holds a bit pattern its code does not have";
        return false;
    }
    bit_reader_take(*in, code.bits[next]);
    *symbol = code.symbol[next];
    return true;
}

// One symbol per hunk: its type, with runs of the same type spelled once.
bool read_types(BitReader* in, const TypeCode& code, uint32_t hunks, std::vector<uint8_t>* types, std::string* why)
{
    types->resize(hunks);
    int last = 0;
    uint32_t repeat = 0;
    for (uint32_t i = 0; i < hunks; i++) {
        if (repeat > 0) {
            (*types)[i] = static_cast<uint8_t>(last);
            repeat--;
            continue;
        }
        int s, hi, lo;
        if (!read_symbol(in, code, &s, why)) {
            return false;
        }
        if (s == RLE_SMALL) {
            if (!read_symbol(in, code, &lo, why)) {
                return false;
            }
            repeat = static_cast<uint32_t>(lo) + 2;
            (*types)[i] = static_cast<uint8_t>(last);
        } else if (s == RLE_LARGE) {
            if (!read_symbol(in, code, &hi, why) || !read_symbol(in, code, &lo, why)) {
                return false;
            }
            repeat = 18 + 16 * static_cast<uint32_t>(hi) + static_cast<uint32_t>(lo);
            (*types)[i] = static_cast<uint8_t>(last);
        } else {
            (*types)[i] = static_cast<uint8_t>(s);
            last = s;
        }
    }
    return true;
}

// The 12-byte record of one entry the map's CRC covers.
void put_record(uint8_t* r, const ChdMapEntry& e)
{
    r[0] = e.type;
    for (int i = 0; i < 3; i++) {
        r[1 + i] = static_cast<uint8_t>(e.length >> (8 * (2 - i)));
    }
    for (int i = 0; i < 6; i++) {
        r[4 + i] = static_cast<uint8_t>(e.offset >> (8 * (5 - i)));
    }
    r[10] = static_cast<uint8_t>(e.crc >> 8);
    r[11] = static_cast<uint8_t>(e.crc);
}

std::string hunk_name(uint32_t i)
{
    return "hunk " + std::to_string(i);
}

// Whether every entry can be served from this CHD alone.
bool check_entries(const std::vector<ChdMapEntry>& entries, const ChdHeader& header, std::string* why)
{
    for (uint32_t i = 0; i < entries.size(); i++) {
        const ChdMapEntry& e = entries[i];
        if (e.type < CHD_HUNK_RAW && header.codecs[e.type] == 0) {
            *why = "its map gives " + hunk_name(i) + " codec slot " + std::to_string(e.type) + ", which is empty";
            return false;
        }
        if (e.type == CHD_HUNK_SELF && e.offset >= i) {
            *why = "its map makes " + hunk_name(i) + " a copy of a hunk that is not before it";
            return false;
        }
        if (e.type == CHD_HUNK_PARENT) {
            *why = "its map takes " + hunk_name(i) + " from a parent CHD, and it has none";
            return false;
        }
    }
    return true;
}

}  // namespace

ssize_t chd_read_at(int fd, void* buffer, size_t size, int64_t offset)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, static_cast<uint8_t*>(buffer) + done, size - done,
                          static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool decode_chd_map(const uint8_t* map, size_t size, const ChdHeader& header, std::vector<ChdMapEntry>* entries,
                    std::string* why)
{
    if (size < MAP_HEADER_SIZE) {
        *why = "its hunk map is cut short";
        return false;
    }
    const uint64_t stream_bytes = get_be32(map);
    int64_t cur = static_cast<int64_t>(get_be(map + 4, 6));  // 48 bits
    const uint16_t map_crc = static_cast<uint16_t>(get_be(map + 10, 2));
    const int length_bits = map[12], self_bits = map[13], parent_bits = map[14];
    if (stream_bytes > size - MAP_HEADER_SIZE) {
        *why = "its hunk map is cut short";
        return false;
    }
    if (length_bits > 32 || self_bits > 32 || parent_bits > 32) {
        *why = "its hunk map's field widths are not possible";
        return false;
    }
    BitReader in;
    bit_reader_start(in, map + MAP_HEADER_SIZE, static_cast<size_t>(stream_bytes), 0, false);
    TypeCode code;
    std::vector<uint8_t> types;
    if (!read_type_code(&in, &code, why) || !read_types(&in, code, header.hunk_count, &types, why)) {
        return false;
    }

    entries->assign(header.hunk_count, ChdMapEntry());
    const uint64_t frames_per_hunk = header.hunk_bytes / CHD_FRAME_SIZE;
    uint64_t last_self = 0, last_parent = 0;
    for (uint32_t i = 0; i < header.hunk_count; i++) {
        ChdMapEntry& e = (*entries)[i];
        e = ChdMapEntry();
        switch (types[i]) {
        case 0:
        case 1:
        case 2:
        case 3:
        case CHD_HUNK_RAW:
            // A stored hunk: its length (a raw one is a whole hunk), its CRC.
            e.type = types[i];
            e.length = types[i] == CHD_HUNK_RAW ? header.hunk_bytes : bit_reader_take(in, length_bits);
            e.offset = static_cast<uint64_t>(cur);
            e.crc = static_cast<uint16_t>(bit_reader_take(in, 16));
            e.checked = true;
            if (!checked_add(cur, e.length, &cur)) {
                *why = "its map places " + hunk_name(i) + " past any file";
                return false;
            }
            break;
        case CHD_HUNK_SELF:
            e.type = CHD_HUNK_SELF;
            e.offset = last_self = bit_reader_take(in, self_bits);
            break;
        case CHD_HUNK_PARENT:
            e.type = CHD_HUNK_PARENT;
            e.offset = last_parent = bit_reader_take(in, parent_bits);
            break;
        case SELF_SAME:
            e.type = CHD_HUNK_SELF;
            e.offset = last_self;
            break;
        case SELF_NEXT:
            e.type = CHD_HUNK_SELF;
            e.offset = ++last_self;
            break;
        case PARENT_SELF:
            e.type = CHD_HUNK_PARENT;
            e.offset = last_parent = i * frames_per_hunk;
            break;
        case PARENT_SAME:
            e.type = CHD_HUNK_PARENT;
            e.offset = last_parent;
            break;
        case PARENT_NEXT:
            e.type = CHD_HUNK_PARENT;
            e.offset = last_parent += frames_per_hunk;
            break;
        default: *why = "its map gives " + hunk_name(i) + " the unknown type " + std::to_string(types[i]); return false;
        }
    }
    // Past the end the reader gives zeros: the map must not need them.
    if (bit_reader_consumed(in) > in.end) {
        *why = "its hunk map is cut short";
        return false;
    }
    std::vector<uint8_t> records(static_cast<size_t>(header.hunk_count) * 12);
    for (uint32_t i = 0; i < header.hunk_count; i++) {
        put_record(&records[static_cast<size_t>(i) * 12], (*entries)[i]);
    }
    const uint16_t crc = chd_crc16(records.data(), records.size());
    if (crc != map_crc) {
        char text[80];
        snprintf(text, sizeof text, "its hunk map fails its CRC check (0x%04X, not 0x%04X): it is damaged", crc,
                 map_crc);
        *why = text;
        return false;
    }
    return check_entries(*entries, header, why);
}

// The map's `size` bytes, where `room` bytes lie between the map's start
// and the end of the file.
static bool read_map_bytes(int fd, const ChdHeader& header, uint64_t size, uint64_t room, std::vector<uint8_t>* bytes,
                           std::string* why)
{
    if (size > room) {
        *why = "its hunk map runs past the end of the file (cut short?)";
        return false;
    }
    bytes->resize(static_cast<size_t>(size));
    errno = 0;
    if (chd_read_at(fd, bytes->data(), bytes->size(), static_cast<int64_t>(header.map_offset)) !=
        static_cast<ssize_t>(size)) {
        *why = std::string("cannot read its hunk map: ") + (errno ? strerror(errno) : "short read");
        return false;
    }
    return true;
}

bool read_chd_map(int fd, int64_t file_size, const ChdHeader& header, std::vector<ChdMapEntry>* entries,
                  std::string* why)
{
    const uint64_t room = static_cast<uint64_t>(file_size) - header.map_offset;
    std::vector<uint8_t> bytes;
    if (!header.compressed) {
        // Four bytes a hunk, each the hunk's place in units of hunk_bytes.
        if (!read_map_bytes(fd, header, static_cast<uint64_t>(header.hunk_count) * 4, room, &bytes, why)) {
            return false;
        }
        entries->assign(header.hunk_count, ChdMapEntry());
        for (uint32_t i = 0; i < header.hunk_count; i++) {
            const uint32_t place = get_be32(&bytes[static_cast<size_t>(i) * 4]);
            ChdMapEntry& e = (*entries)[i];
            if (place != 0) {
                e.type = CHD_HUNK_RAW;
                e.length = header.hunk_bytes;
                e.offset = static_cast<uint64_t>(place) * header.hunk_bytes;
            }
        }
        return true;
    }
    uint8_t head[MAP_HEADER_SIZE];
    if (room < MAP_HEADER_SIZE ||
        chd_read_at(fd, head, MAP_HEADER_SIZE, static_cast<int64_t>(header.map_offset)) != MAP_HEADER_SIZE) {
        *why = "its hunk map is cut short";
        return false;
    }
    if (!read_map_bytes(fd, header, MAP_HEADER_SIZE + static_cast<uint64_t>(get_be32(head)), room, &bytes, why)) {
        return false;
    }
    return decode_chd_map(bytes.data(), bytes.size(), header, entries, why);
}
