// SPDX-License-Identifier: GPL-3.0-or-later
// CD hunks put together here, compressed with zlib or libzstd as the CD
// codecs lay them out, come back as the frames they were made of, data
// sectors with the sync and parity the compressor left out restored.
// (chdman of this system writes no cdzs; the other codecs are checked
// against its files in chd_sectors_test.cpp.)
#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>
#include <zstd.h>

#include <random>

#include "disc/chd/chd_codec.h"
#include "disc/chd/chd_header.h"
#include "disc/sector_ecc.h"

namespace {

enum { FRAMES = 8, HUNK = FRAMES * CHD_FRAME_SIZE };

std::vector<uint8_t> raw_deflate(const std::vector<uint8_t>& in)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&z, in.size()));
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<uint8_t> zstd(const std::vector<uint8_t>& in)
{
    std::vector<uint8_t> out(ZSTD_compressBound(in.size()));
    out.resize(ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 19));
    return out;
}

// Four frames of noise (audio), then three Mode 1 sectors and one Mode 2
// Form 1 sector, whole: the hunk as it must come out.
std::vector<uint8_t> made_hunk()
{
    std::mt19937 random(5);
    std::vector<uint8_t> hunk(HUNK);
    for (int k = 0; k < FRAMES; k++) {
        uint8_t* f = &hunk[static_cast<size_t>(k) * CHD_FRAME_SIZE];
        for (int i = 0; i < CHD_FRAME_SIZE; i++) {
            f[i] = static_cast<uint8_t>(random());
        }
        if (k < 4) {
            continue;
        }
        f[12] = 0x00, f[13] = 0x06, f[14] = static_cast<uint8_t>(k), f[15] = k == 7 ? 2 : 1;
        if (k == 7) {
            memset(f + 16, 0, 8);  // subheader of a Form 1 sector, twice
        } else {
            memset(f + 0x814, 0, 8);  // Mode 1's reserved bytes
        }
        restore_sector_sync_and_ecc(f);
        memset(f + CHD_SECTOR_SIZE, 0, CHD_SUBCODE_SIZE);
    }
    return hunk;
}

// The compressor's side: sync and parity taken out of the data sectors,
// flag byte, base length, base, subcode.
std::vector<uint8_t> packed(const std::vector<uint8_t>& hunk,
                            std::vector<uint8_t> (*squeeze)(const std::vector<uint8_t>&))
{
    std::vector<uint8_t> base, subcode;
    for (int k = 0; k < FRAMES; k++) {
        std::vector<uint8_t> sector(&hunk[static_cast<size_t>(k) * CHD_FRAME_SIZE],
                                    &hunk[static_cast<size_t>(k) * CHD_FRAME_SIZE] + CHD_SECTOR_SIZE);
        if (k >= 4) {
            memset(&sector[0], 0, 12);
            memset(&sector[0x81C], 0, 0x930 - 0x81C);
        }
        base.insert(base.end(), sector.begin(), sector.end());
        const uint8_t* sub = &hunk[static_cast<size_t>(k) * CHD_FRAME_SIZE + CHD_SECTOR_SIZE];
        subcode.insert(subcode.end(), sub, sub + CHD_SUBCODE_SIZE);
    }
    const std::vector<uint8_t> b = squeeze(base), s = squeeze(subcode);
    std::vector<uint8_t> out = {0xF0, static_cast<uint8_t>(b.size() >> 8), static_cast<uint8_t>(b.size())};
    out.insert(out.end(), b.begin(), b.end());
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

// GF(2^8) over x^8+x^4+x^3+x^2+1, a bit at a time.
uint8_t gf_times(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    for (; b != 0; b >>= 1) {
        if (b & 1)
            product ^= a;
        a = (uint8_t)(a & 0x80 ? (a << 1) ^ 0x1D : a << 1);
    }
    return product;
}

// Every P column (24 bytes and its pair) and Q diagonal (43 bytes and its
// pair) of a rebuilt sector is a codeword: its bytes sum to zero, and so do
// they weighted by 2^(n-1-i), i counted from the first.
TEST(ChdEcc, EveryParityPairMakesACodeword)
{
    std::mt19937 random(9);
    for (int mode = 1; mode <= 2; mode++) {
        for (int round = 0; round < 20; round++) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", sector " + std::to_string(round));
            uint8_t sector[CHD_SECTOR_SIZE];
            for (uint8_t& byte : sector)
                byte = (uint8_t)random();
            sector[15] = (uint8_t)mode;
            uint8_t before[CHD_SECTOR_SIZE];
            memcpy(before, sector, sizeof sector);
            restore_sector_sync_and_ecc(sector);
            const uint8_t sync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
            EXPECT_EQ(memcmp(sector, sync, 12), 0);
            EXPECT_EQ(memcmp(sector + 12, before + 12, 0x81C - 12), 0);  // header, data and EDC stay
            uint8_t region[2236 + 104];
            memcpy(region, sector + 12, sizeof region);
            if (mode == 2)
                memset(region, 0, 4);
            auto check = [](const std::vector<uint8_t>& word) {
                uint8_t sum = 0, weighted = 0;
                for (uint8_t c : word) {
                    sum ^= c;
                    weighted = (uint8_t)(gf_times(weighted, 2) ^ c);
                }
                return sum == 0 && weighted == 0;
            };
            for (int m = 0; m < 86; m++) {
                std::vector<uint8_t> word;
                for (int j = 0; j < 24; j++)
                    word.push_back(region[m + 86 * j]);
                word.push_back(region[2064 + m]);
                word.push_back(region[2064 + 86 + m]);
                EXPECT_TRUE(check(word)) << "P " << m;
            }
            for (int q = 0; q < 52; q++) {
                std::vector<uint8_t> word;
                for (int j = 0; j < 43; j++)
                    word.push_back(region[(86 * (q / 2) + q % 2 + 88 * j) % 2236]);
                word.push_back(region[2236 + q]);
                word.push_back(region[2236 + 52 + q]);
                EXPECT_TRUE(check(word)) << "Q " << q;
            }
        }
    }
}

TEST(ChdCodec, DeflateAndZstandardHunksComeBackWhole)
{
    const std::vector<uint8_t> hunk = made_hunk();
    const struct {
        uint32_t codec;
        std::vector<uint8_t> (*squeeze)(const std::vector<uint8_t>&);
    } cases[] = {{CHD_CODEC_CDZL, raw_deflate}, {CHD_CODEC_CDZS, zstd}};
    ChdDecoder decoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(chd_codec_name(c.codec));
        const std::vector<uint8_t> stored = packed(hunk, c.squeeze);
        std::vector<uint8_t> out(HUNK);
        std::string why;
        ASSERT_TRUE(decode_cd_hunk(&decoder, c.codec, stored.data(), stored.size(), HUNK, out.data(), &why)) << why;
        EXPECT_TRUE(out == hunk);
        EXPECT_FALSE(decode_cd_hunk(&decoder, c.codec, stored.data(), stored.size() - 4, HUNK, out.data(), &why));
        EXPECT_NE(why.find("subcode part does not"), std::string::npos) << why;
    }
}

}  // namespace
