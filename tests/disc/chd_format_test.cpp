// SPDX-License-Identifier: GPL-3.0-or-later
// The CHD header and compressed hunk map, from bytes made here.
#include <gtest/gtest.h>

#include <functional>

#include "disc/chd/chd_header.h"
#include "disc/chd/chd_map.h"

namespace {

TEST(ChdCrc16, IsCcittFalse)
{
    const char* check = "123456789";
    EXPECT_EQ(chd_crc16((const uint8_t*)check, 9), 0x29B1);
}

// Every length from 0 to 40 bytes and a whole hunk, at every start within
// eight bytes, against the register shifted one bit at a time.
TEST(ChdCrc16, EveryLengthAndStartAsBitByBit)
{
    std::vector<uint8_t> data(19584 + 8);
    uint32_t seed = 12345;
    for (uint8_t& byte : data) {
        seed = seed * 1103515245u + 12345u;
        byte = (uint8_t)(seed >> 24);
    }
    auto bitwise = [&](size_t start, size_t size) {
        uint16_t crc = 0xFFFF;
        for (size_t i = start; i < start + size; i++) {
            crc = (uint16_t)(crc ^ (data[i] << 8));
            for (int bit = 0; bit < 8; bit++)
                crc = (uint16_t)(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
        }
        return crc;
    };
    for (size_t start = 0; start < 8; start++) {
        for (size_t size = 0; size <= 40; size++)
            EXPECT_EQ(chd_crc16(data.data() + start, size), bitwise(start, size)) << start << "+" << size;
        EXPECT_EQ(chd_crc16(data.data() + start, 19584), bitwise(start, 19584)) << start;
    }
}

void put_be(std::vector<uint8_t>* b, size_t at, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; i--, v >>= 8) {
        (*b)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    }
}

// A compressed CD CHD's header as chdman writes it: cdlz, cdzl, cdfl;
// 100 frames; the map at 4000 of a 5000-byte file.
std::vector<uint8_t> good_header()
{
    std::vector<uint8_t> b(CHD_HEADER_SIZE, 0);
    memcpy(b.data(), "MComprHD", 8);
    put_be(&b, 8, 124, 4);
    put_be(&b, 12, 5, 4);
    memcpy(&b[16], "cdlzcdzlcdfl", 12);
    put_be(&b, 32, 100 * 2448, 8);
    put_be(&b, 40, 4000, 8);
    put_be(&b, 48, 124, 8);
    put_be(&b, 56, 19584, 4);
    put_be(&b, 60, 2448, 4);
    return b;
}

TEST(ChdHeader, TakesApartAGoodOne)
{
    std::vector<uint8_t> b = good_header();
    ChdHeader h;
    std::string why;
    ASSERT_TRUE(parse_chd_header(b.data(), 5000, &h, &why)) << why;
    EXPECT_TRUE(h.compressed);
    EXPECT_EQ(h.codecs[0], static_cast<uint32_t>(CHD_CODEC_CDLZ));
    EXPECT_EQ(h.codecs[2], static_cast<uint32_t>(CHD_CODEC_CDFL));
    EXPECT_EQ(h.codecs[3], 0u);
    EXPECT_EQ(h.hunk_count, 13u);  // 100 frames in hunks of 8
    EXPECT_EQ(h.map_offset, 4000u);
}

TEST(ChdHeader, RefusesWhatItCannotRead)
{
    struct Case {
        const char* reason;
        std::function<void(std::vector<uint8_t>*)> spoil;
    } cases[] = {
        {"not a CHD image", [](std::vector<uint8_t>* b) { (*b)[0] = 'm'; }},
        {"CHD version 4; only version 5", [](std::vector<uint8_t>* b) { put_be(b, 12, 4, 4); }},
        {"header says it is 108 bytes", [](std::vector<uint8_t>* b) { put_be(b, 8, 108, 4); }},
        {"codec 'zlib' is not one", [](std::vector<uint8_t>* b) { memcpy(&(*b)[20], "zlib", 4); }},
        {"a codec follows an empty slot", [](std::vector<uint8_t>* b) { put_be(b, 20, 0, 4); }},
        {"not a CD-ROM CHD", [](std::vector<uint8_t>* b) { put_be(b, 60, 512, 4); }},
        {"hunk size 4096", [](std::vector<uint8_t>* b) { put_be(b, 56, 4096, 4); }},
        {"child CHD", [](std::vector<uint8_t>* b) { (*b)[110] = 1; }},
        {"hunk map lies outside the file", [](std::vector<uint8_t>* b) { put_be(b, 40, 5000, 8); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good_header();
        c.spoil(&b);
        ChdHeader h;
        std::string why;
        EXPECT_FALSE(parse_chd_header(b.data(), 5000, &h, &why)) << c.reason;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

struct BitWriter {
    std::vector<uint8_t> bytes;
    size_t bits = 0;
    void put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; i--, bits++) {
            if (bits % 8 == 0) {
                bytes.push_back(0);
            }
            bytes.back() |= static_cast<uint8_t>(((value >> i) & 1) << (7 - bits % 8));
        }
    }
    void code(const char* text)  // a Huffman code as its bits
    {
        for (; *text; text++) {
            put(*text == '1', 1);
        }
    }
};

// A map of 27 hunks in the code whose lengths are 2,2,4,0,0,0,0,5,3,2,0,0,0,0,0,5:
// cdfl, cdlz, a short run of cdlz, a self reference to hunk 0, cdzl, and
// self references again, the last ones as a long run. A crc_delta or
// unknown_type spoils it.
std::vector<uint8_t> made_map(const std::vector<ChdMapEntry>& expected, int crc_delta, bool unknown_type)
{
    BitWriter w;
    for (int field : {2, 2, 4, 1, 0, 1, 5, 3, 2, 1, 0, 2, 5}) {
        w.put(static_cast<uint32_t>(field), 4);
    }
    // Codes: 0 01, 1 10, 2 0001, 7 00000, 8 001, 9 11, 15 00001.
    w.code("0001");                         // hunk 0: slot 2
    w.code(unknown_type ? "00001" : "01");  // hunk 1: slot 0, or type 15
    w.code("00000");                        // hunks 2..4: a short run of the last type,
    w.code("01");                           // 0 + 3 long
    w.code("11");                           // hunk 5: the same hunk as the last self reference (0)
    w.code("10");                           // hunk 6: slot 1
    w.code("11");                           // hunk 7
    w.code("001");                          // hunks 8..26: a long run,
    w.code("01");                           // 19 + 16 * 0
    w.code("01");                           // + 0 long
    for (const ChdMapEntry& e : expected) {
        if (e.type < CHD_HUNK_RAW) {
            w.put(e.length, 10);
            w.put(e.crc, 16);
        }
    }
    std::vector<uint8_t> records;
    for (const ChdMapEntry& e : expected) {
        const uint8_t r[12] = {e.type,
                               0,
                               static_cast<uint8_t>(e.length >> 8),
                               static_cast<uint8_t>(e.length),
                               0,
                               0,
                               0,
                               0,
                               static_cast<uint8_t>(e.offset >> 8),
                               static_cast<uint8_t>(e.offset),
                               static_cast<uint8_t>(e.crc >> 8),
                               static_cast<uint8_t>(e.crc)};
        records.insert(records.end(), r, r + 12);
    }
    std::vector<uint8_t> map(16, 0);
    put_be(&map, 0, w.bytes.size(), 4);
    put_be(&map, 4, 500, 6);
    put_be(&map, 10, static_cast<uint16_t>(chd_crc16(records.data(), records.size()) + crc_delta), 2);
    map[12] = 10;  // length bits; self and parent references take 0 bits
    map.insert(map.end(), w.bytes.begin(), w.bytes.end());
    return map;
}

std::vector<ChdMapEntry> expected_entries()
{
    std::vector<ChdMapEntry> entries(27);
    for (ChdMapEntry& e : entries) {
        e.type = CHD_HUNK_SELF;
        e.offset = 0;
    }
    uint64_t at = 500;
    auto stored = [&](int i, uint8_t type, uint32_t length, uint16_t crc) {
        entries[i].type = type;
        entries[i].length = length;
        entries[i].offset = at;
        entries[i].crc = crc;
        entries[i].checked = true;
        at += length;
    };
    stored(0, 2, 100, 0x1111);
    for (int i = 1; i <= 4; i++) {
        stored(i, 0, static_cast<uint32_t>(200 + i), static_cast<uint16_t>(0x2220 + i));
    }
    stored(6, 1, 300, 0x3333);
    return entries;
}

ChdHeader map_header()
{
    ChdHeader h;
    h.codecs[0] = CHD_CODEC_CDLZ;
    h.codecs[1] = CHD_CODEC_CDZL;
    h.codecs[2] = CHD_CODEC_CDFL;
    h.compressed = true;
    h.hunk_bytes = 19584;
    h.hunk_count = 27;
    h.logical_bytes = 27 * 19584;
    return h;
}

TEST(ChdMap, ExpandsRunsAndReferences)
{
    const ChdHeader h = map_header();
    const std::vector<ChdMapEntry> expected = expected_entries();
    std::vector<uint8_t> map = made_map(expected, 0, false);
    std::vector<ChdMapEntry> entries;
    std::string why;
    ASSERT_TRUE(decode_chd_map(map.data(), map.size(), h, &entries, &why)) << why;
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); i++) {
        SCOPED_TRACE("hunk " + std::to_string(i));
        EXPECT_EQ(entries[i].type, expected[i].type);
        EXPECT_EQ(entries[i].length, expected[i].length);
        EXPECT_EQ(entries[i].offset, expected[i].offset);
        EXPECT_EQ(entries[i].crc, expected[i].crc);
        EXPECT_EQ(entries[i].checked, expected[i].checked);
    }
}

TEST(ChdMap, RefusesAWrongCrcAndAnUnknownType)
{
    const ChdHeader h = map_header();
    std::vector<ChdMapEntry> entries;
    std::string why;
    std::vector<uint8_t> map = made_map(expected_entries(), 1, false);
    EXPECT_FALSE(decode_chd_map(map.data(), map.size(), h, &entries, &why));
    EXPECT_NE(why.find("fails its CRC check"), std::string::npos) << why;
    map = made_map(expected_entries(), 0, true);
    EXPECT_FALSE(decode_chd_map(map.data(), map.size(), h, &entries, &why));
    EXPECT_NE(why.find("hunk 1 the unknown type 15"), std::string::npos) << why;
    map = made_map(expected_entries(), 0, false);
    EXPECT_FALSE(decode_chd_map(map.data(), map.size() - 3, h, &entries, &why));
    EXPECT_NE(why.find("cut short"), std::string::npos) << why;
}

}  // namespace
