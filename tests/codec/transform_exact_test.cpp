// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder's output may not move by one sample when its transform is
// made faster: real photographs decoded against the checksums of the plain
// transform's pictures, and the inverse transform against a plain copy of
// it (the same sums in the same order) over many blocks.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "codec/byte_clamp.h"
#include "codec/dct_basis.h"
#include "codec/fdct.h"
#include "codec/idct.h"
#include "codec/strip_decoder.h"

namespace {

uint64_t fnv1a(uint64_t h, const std::vector<uint8_t>& bytes)
{
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001B3ull;
    }
    return h;
}

std::vector<uint8_t> read_fixture(const std::string& name)
{
    const std::string path = std::string(PHOTO_FIXTURES) + "/" + name;
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back(static_cast<uint8_t>(c));
    fclose(f);
    return bytes;
}

// Six scikit-image photographs, 256 x 240, each one picture encoded at the
// scale in its name; the checksums are of the plain transform's decoding.
struct PhotoCase {
    const char* file;
    uint64_t checksum;  // FNV-1a 64 over Y, U and V
};

const PhotoCase PHOTOS[] = {
    {"astronaut-s0.rainbow", 0x36220471ba123977ull},       {"chelsea-s1.rainbow", 0xbc4e9177f606b231ull},
    {"coffee-s2.rainbow", 0xbb9a649e3668a6f0ull},          {"hubble_deep_field-s3.rainbow", 0x9650f6873ce501f8ull},
    {"motorcycle_left-s8.rainbow", 0x478ff09268138f19ull}, {"rocket-s4.rainbow", 0x07b99381d30eb2daull},
};

TEST(TransformExact, PhotographsDecodeAsBefore)
{
    for (const PhotoCase& c : PHOTOS) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> chunk = read_fixture(c.file);
        ASSERT_FALSE(chunk.empty());
        RainbowState state;
        Picture picture;
        picture_resize(picture, 15);
        const FrameResult result = decode_frame(state, chunk.data(), chunk.size(), picture);
        EXPECT_EQ(result.damaged_strips, 0) << result.why;
        uint64_t h = 0xCBF29CE484222325ull;
        h = fnv1a(fnv1a(fnv1a(h, picture.y), picture.u), picture.v);
        EXPECT_EQ(h, c.checksum);
    }
}

// The same photographs damaged three ways each (bits flipped here and
// there, an FF that is no stuffing, the chunk cut short), decoded with the
// state the one before left: what the decoder makes of damage, and what it
// says of it, stays what it was too.
std::vector<uint8_t> damaged(std::vector<uint8_t> chunk, int how)
{
    const size_t size = chunk.size();
    if (how == 0) {
        for (size_t i = 1; i < 8; i++)
            chunk[size * i / 8] ^= static_cast<uint8_t>(1u << i);
    } else if (how == 1) {
        chunk[size / 2] = 0xFF;
        chunk[size / 2 + 1] = 0x37;
    } else {
        chunk.resize(size * 3 / 5);
    }
    return chunk;
}

TEST(TransformExact, DamagedPhotographsDecodeAsBefore)
{
    RainbowState state;
    uint64_t h = 0xCBF29CE484222325ull;
    for (const PhotoCase& c : PHOTOS) {
        const std::vector<uint8_t> chunk = read_fixture(c.file);
        ASSERT_FALSE(chunk.empty()) << c.file;
        for (int how = 0; how < 3; how++) {
            const std::vector<uint8_t> bytes = damaged(chunk, how);
            Picture picture;
            picture_resize(picture, 15);
            const FrameResult result = decode_frame(state, bytes.data(), bytes.size(), picture);
            const std::string why = result.why + " " + std::to_string(result.damaged_strips);
            h = fnv1a(fnv1a(fnv1a(fnv1a(h, picture.y), picture.u), picture.v),
                      std::vector<uint8_t>(why.begin(), why.end()));
        }
    }
    EXPECT_EQ(h, 0x2ed5257a0bd3800eull) << std::hex << h;
}

// The transform as first written: rows, then columns, each sum taken over
// its terms in order from 0, rows of zeros left out; or, for a block of at
// most 8 values, the sum of each value's pattern in the order of the values.
void plain_idct(const int16_t* f, int nonzero, uint8_t* out)
{
    if (nonzero == 0 || (nonzero == 1 && f[0] != 0)) {
        const int v = ((f[0] + 1) >> 1) + 128;
        for (int i = 0; i < 64; i++)
            out[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        return;
    }
    float cosine[8][8];
    for (int u = 0; u < 8; u++) {
        for (int x = 0; x < 8; x++)
            cosine[u][x] = static_cast<float>(dct_basis(u, x));
    }
    float s[64] = {};
    if (nonzero <= 8) {
        for (int k = 0; k < 64; k++) {
            if (f[k] == 0)
                continue;
            for (int i = 0; i < 64; i++)
                s[i] += static_cast<float>(f[k]) * (cosine[k / 8][i / 8] * cosine[k % 8][i % 8]);
        }
    } else {
        float rows[8][8];
        bool used[8];
        for (int v = 0; v < 8; v++) {
            used[v] = false;
            for (int u = 0; u < 8; u++)
                used[v] |= f[8 * v + u] != 0;
            for (int x = 0; used[v] && x < 8; x++) {
                float sum = 0;
                for (int u = 0; u < 8; u++)
                    sum += f[8 * v + u] * cosine[u][x];
                rows[v][x] = sum;
            }
        }
        for (int v = 0; v < 8; v++) {
            for (int i = 0; used[v] && i < 64; i++)
                s[i] += cosine[v][i / 8] * rows[v][i % 8];
        }
    }
    for (int i = 0; i < 64; i++)
        out[i] = clamp_to_byte(s[i], 128.5f);
}

TEST(TransformExact, InverseTransformAsPlainSums)
{
    std::mt19937 random(30);
    // Blocks as dense as scale 0 gives and as sparse as the coarse scales,
    // values small and up to the 16-bit products' whole range.
    const int densities[] = {1, 2, 3, 5, 8, 9, 12, 20, 40, 64};
    const int ranges[] = {4, 60, 600, 32767};
    long blocks = 0, differ = 0;
    for (int density : densities) {
        for (int range : ranges) {
            std::uniform_int_distribution<int> value(-range, range);
            std::uniform_int_distribution<int> place(0, 63);
            for (int n = 0; n < 3000; n++) {
                int16_t f[64] = {};
                for (int i = 0; i < density; i++)
                    f[i == 0 ? 0 : place(random)] = static_cast<int16_t>(value(random));
                int nonzero = 0;
                uint64_t mask = 0;
                for (int k = 0; k < 64; k++) {
                    nonzero += f[k] != 0;
                    mask |= static_cast<uint64_t>(f[k] != 0) << k;
                }
                uint8_t want[64], got[8 * 11];
                plain_idct(f, nonzero, want);
                idct_block(f, mask, got, 11);
                blocks++;
                for (int i = 0; i < 64; i++) {
                    if (got[(i / 8) * 11 + i % 8] != want[i]) {
                        differ++;
                        break;
                    }
                }
            }
        }
    }
    EXPECT_EQ(differ, 0) << "of " << blocks << " blocks";
}

// The forward transform as first written: each row's sums over x, then
// each column's over y, in order from 0.
void plain_fdct(const float* in, float* out)
{
    float c[8][8], rows[64];
    for (int u = 0; u < 8; u++)
        for (int x = 0; x < 8; x++)
            c[u][x] = static_cast<float>(dct_basis(u, x) / 4);
    for (int y = 0; y < 8; y++)
        for (int u = 0; u < 8; u++) {
            float sum = 0;
            for (int x = 0; x < 8; x++)
                sum += in[8 * y + x] * c[u][x];
            rows[8 * y + u] = sum;
        }
    for (int v = 0; v < 8; v++)
        for (int u = 0; u < 8; u++) {
            float sum = 0;
            for (int y = 0; y < 8; y++)
                sum += c[v][y] * rows[8 * y + u];
            out[8 * v + u] = sum;
        }
}

TEST(TransformExact, ForwardTransformAsPlainSums)
{
    std::mt19937 random(30);
    std::uniform_int_distribution<int> sample(0, 255);
    long differ = 0;
    for (int n = 0; n < 20000; n++) {
        float in[64], want[64], got[64];
        // Flat, smooth and noisy blocks, as the encoder's samples - 128.
        const int kind = n % 3;
        const int base = sample(random);
        for (int i = 0; i < 64; i++) {
            const int v = kind == 0 ? base : kind == 1 ? (base + 3 * (i % 8) + 2 * (i / 8)) % 256 : sample(random);
            in[i] = static_cast<float>(v) - 128.0f;
        }
        plain_fdct(in, want);
        fdct_block(in, got);
        differ += memcmp(want, got, sizeof want) != 0;
    }
    EXPECT_EQ(differ, 0) << "of 20000 blocks";
}

}  // namespace
