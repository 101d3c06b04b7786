// SPDX-License-Identifier: GPL-3.0-or-later
// The base tables a picture's first strip sends: at every level the chunk
// frame_measure counted, with the common tables exactly as the encoder
// without the fine ones writes them, or with the fine ones; a fixed scale
// and the originals of --like keep the tables they name.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include "codec/fine_tables.h"
#include "codec/quantiser.h"
#include "codec/strip_decoder.h"
#include "mixencode/frame_coder.h"
#include "test_content.h"

namespace {

constexpr int STRIPS = 15;

// The test picture with grain, so that fine steps have detail to keep.
Picture grainy_picture()
{
    Picture p = test_picture(7, STRIPS);
    uint32_t seed = 1;
    for (uint8_t& v : p.y) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<uint8_t>(std::min(255, std::max(0, v + static_cast<int>(seed >> 28) - 8)));
    }
    return p;
}

enum class Sent { common, fine, other };

Sent tables_of(const std::vector<uint8_t>& chunk)
{
    if (chunk.size() < STRIP_HEADER_SIZE + 2 * QUANT_TABLE_BYTES || chunk[1] != STRIP_DCT_TABLES)
        return Sent::other;
    const uint8_t* t = chunk.data() + STRIP_HEADER_SIZE;
    if (memcmp(t, COMMON_BASE_TABLES, 2 * QUANT_TABLE_BYTES) == 0)
        return Sent::common;
    return memcmp(t, FINE_BASE_TABLES, 2 * QUANT_TABLE_BYTES) == 0 ? Sent::fine : Sent::other;
}

struct Measured {
    std::vector<uint32_t> bytes;
    std::vector<uint8_t> choices;
    std::vector<std::vector<uint8_t>> chunks;
};

Measured measure_and_encode(const FrameCoder& coder, const Picture& p)
{
    Measured m;
    FrameScratch scratch;
    const int levels = frame_levels(coder);
    m.bytes.resize(static_cast<size_t>(levels));
    m.choices.resize(frame_choice_bytes(coder, STRIPS));
    frame_measure(coder, p, scratch, m.bytes.data(), m.choices.data());
    m.chunks.resize(static_cast<size_t>(levels));
    for (int k = 0; k < levels; k++)
        frame_encode(coder, p, k, m.bytes.data(), m.choices.data(), scratch, m.chunks[static_cast<size_t>(k)]);
    return m;
}

TEST(FrameTables, EveryLevelIsTheChunkMeasuredWithTheTablesItSends)
{
    const Picture p = grainy_picture();
    FrameCoder coder, common_only;
    common_only.fine_tables = false;
    const Measured with = measure_and_encode(coder, p), without = measure_and_encode(common_only, p);
    int fine = 0, common = 0;
    for (int k = 0; k < RATE_LEVELS; k++) {
        const std::vector<uint8_t>& chunk = with.chunks[static_cast<size_t>(k)];
        SCOPED_TRACE("level " + std::to_string(k));
        EXPECT_EQ(chunk.size(), with.bytes[static_cast<size_t>(k)]);
        if (k > 0) {
            EXPECT_GE(with.bytes[static_cast<size_t>(k)], with.bytes[static_cast<size_t>(k - 1)]);
        }
        const Sent sent = tables_of(chunk);
        ASSERT_NE(sent, Sent::other);
        if (sent == Sent::common) {
            // Byte for byte a chunk of the encoder without the fine tables.
            common++;
            EXPECT_NE(std::find(without.chunks.begin(), without.chunks.begin() + k + 1, chunk),
                      without.chunks.begin() + k + 1);
        } else {
            fine++;
        }
        RainbowState state;
        Picture shown;
        picture_resize(shown, STRIPS);
        const FrameResult r = decode_frame(state, chunk.data(), chunk.size(), shown);
        EXPECT_EQ(r.strips_found, STRIPS);
        EXPECT_EQ(r.damaged_strips, 0) << r.why;
    }
    EXPECT_GT(fine, 0);
    EXPECT_GT(common, 0);
}

TEST(FrameTables, AFixedScaleKeepsTheCommonTables)
{
    const Picture p = grainy_picture();
    for (int scale : {0, 1, 4, 15}) {
        FrameCoder coder, common_only;
        coder.fixed_scale = common_only.fixed_scale = scale;
        common_only.fine_tables = false;
        const Measured with = measure_and_encode(coder, p), without = measure_and_encode(common_only, p);
        EXPECT_EQ(tables_of(with.chunks[0]), Sent::common) << "scale " << scale;
        EXPECT_EQ(with.chunks[0], without.chunks[0]) << "scale " << scale;
    }
}

// A first strip that loads the given tables, as --like's original frames
// are read.
OriginalFrame original_loading(const uint8_t* tables)
{
    OriginalFrame o;
    o.chunk.assign(STRIP_HEADER_SIZE + 2 * QUANT_TABLE_BYTES, 0);
    o.chunk[0] = STRIP_MARKER;
    o.chunk[1] = STRIP_DCT_TABLES;
    memcpy(o.chunk.data() + STRIP_HEADER_SIZE, tables, 2 * QUANT_TABLE_BYTES);
    OriginalStrip s;
    s.end = o.chunk.size();
    s.decoded = true;
    s.tables = true;
    o.strips.push_back(s);
    return o;
}

TEST(FrameTables, StripsEncodedAnewBesideKeptOnesUseTheOriginalsTables)
{
    FrameCoder coder, fixed;
    fixed.fixed_scale = 4;
    const OriginalFrame fine = original_loading(FINE_BASE_TABLES), common = original_loading(COMMON_BASE_TABLES);
    EXPECT_EQ(&kept_frame_tables(coder, fine), &fine_quantiser_set());
    EXPECT_EQ(&kept_frame_tables(coder, common), &common_quantiser_set());
    EXPECT_EQ(&kept_frame_tables(fixed, fine), &common_quantiser_set());
    // An F8 first strip: the base tables in force before it.
    OriginalFrame f8 = common;
    f8.strips[0].tables = false;
    memcpy(f8.strips[0].base, FINE_BASE_TABLES, sizeof f8.strips[0].base);
    EXPECT_EQ(&kept_frame_tables(coder, f8), &fine_quantiser_set());
    f8.strips[0].decoded = false;
    EXPECT_EQ(&kept_frame_tables(coder, f8), &common_quantiser_set());

    // The chunk at a level of the costs measured with the fine tables
    // loads them, and has the bytes counted.
    const Picture p = grainy_picture();
    FrameScratch scratch;
    std::vector<StripCosts> costs(STRIPS);
    frame_costs(coder, p, fine_quantiser_set(), scratch, costs.data());
    StripKeeping anew;
    anew.tables = 1;
    std::vector<uint32_t> bytes(RATE_LEVELS);
    std::vector<uint8_t> choices(frame_choice_bytes(coder, STRIPS));
    frame_levels_kept(coder, costs.data(), STRIPS, anew, fine_quantiser_set(), bytes.data(), choices.data());
    OriginalFrame none;
    for (int k : {0, 30, RATE_LEVELS - 1}) {
        std::vector<uint8_t> chunk;
        frame_encode_kept(coder, p, k, bytes.data(), choices.data(), anew, none, scratch, chunk);
        EXPECT_EQ(tables_of(chunk), Sent::fine) << "level " << k;
        EXPECT_EQ(chunk.size(), bytes[static_cast<size_t>(k)]) << "level " << k;
    }
}

}  // namespace
