// SPDX-License-Identifier: GPL-3.0-or-later
// The strip decoder against the worked examples of the fact sheet, byte
// for byte, and a few strips built here from the sheet's code strings.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "codec/bit_writer.h"
#include "codec/strip_decoder.h"
#include "codec/strip_encoder.h"

namespace {

std::vector<uint8_t> hex(const std::string& text)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ' || text[i] == '\n') {
            i++;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

const char TABLES[] =
    "04 03 04 05 06 06 07 07 03 03 04 05 06 07 07 23 04 04 05 05 06 07 0B 3B 04 04 05 06 07 0B 17 FE "
    "05 05 06 07 0B 23 43 FE 05 05 06 07 1B 37 FE FE 06 06 07 0B 3B 4B FE FE 07 07 0B 3F 77 FE FE FE "
    "0C 04 05 07 13 83 FE FE 04 04 05 07 1B FE FE FE 04 05 07 0B 63 FE FE FE 05 06 07 13 83 FE FE FE "
    "07 07 0B 63 FE FE FE FE 07 0B 43 FE FE FE FE FE 0B 63 FE FE FE FE FE FE FE FE FE FE FE FE FE FE ";

std::vector<uint8_t> table_strip(const std::string& header, const std::string& entropy)
{
    return hex(header + " " + TABLES + entropy);
}

const std::string E1 =
    "FA 31 F8 F8 F8 F9 F3 E3 E3 E3 E3 E7 CF 8F 8F 8F 8F 9F 3E 3E 3E 3E 3E 7C F8 F8 F8 F8 F9 F3 E3 E3 "
    "E3 E3 E7 CF 8F 8F 8F 8F 9F 3E 3E 3E 3E 3E 7C F8 F8 F8 F8 F9 F3 E3 E3 E3 E3 E7 CF 8F 8F 8F 8F 9F "
    "3E 3E 3E 3E 3E 7C F8 F8 F8 F8 F9 F3 E3 E3 E3 E3 E7 CF 8F 8F 8F 8F 9F 3E 3E 3E 3E 3E 7C F8 00 00 "
    "00 00 00 00 00 00";
const std::string E4 =
    "FA 31 F8 F8 F8 FF 00 8B FF 00 53 E3 E3 E3 E3 FE D7 FC BF 8F 8F 8F 8F 9F 3E 3E 3E 3E 3E 7C F8 F8 "
    "F8 F8 F9 F3 E3 E3 E3 E3 E7 CF 8F 8F 8F 8F 9F 3E 3E 3E 3E 3E 7C F8 F8 F8 F8 F9 F3 E3 E3 E3 E3 E7 "
    "CF 8F 8F 8F 8F 9F 3E 3E 3E 3E 3E 7C F8 F8 F8 F8 F9 F3 E3 E3 E3 E3 E7 CF 8F 8F 8F 8F 9F 3E 3E 3E "
    "3E 3E 7C F8 00 00 00 00 00 00 00 00";
const std::string E4_NO_RESCALE =
    "63 F1 F1 F1 FF 00 17 FE A7 C7 C7 C7 C7 FD AF F9 7F 1F 1F 1F 1F 3E 7C 7C 7C 7C 7C F9 F1 F1 F1 F1 "
    "F3 E7 C7 C7 C7 C7 CF 9F 1F 1F 1F 1F 3E 7C 7C 7C 7C 7C F9 F1 F1 F1 F1 F3 E7 C7 C7 C7 C7 CF 9F 1F "
    "1F 1F 1F 3E 7C 7C 7C 7C 7C F9 F1 F1 F1 F1 F3 E7 C7 C7 C7 C7 CF 9F 1F 1F 1F 1F 3E 7C 7C 7C 7C 7C "
    "F9 F0 00 00 00 00 00 00 00 00";
const std::string E5 =
    "FF 00 A7 F1 F1 F1 F3 E7 C7 C7 C7 C7 CF 9F 1F 1F 1F 1F 3E 7C 7C 7C 7C 7C F9 F1 F1 F1 F1 F3 E7 C7 "
    "C7 C7 C7 CF 9F 1F 1F 1F 1F 3E 7C 7C 7C 7C 7C F9 F1 F1 F1 F1 F3 E7 C7 C7 C7 C7 CF 9F 1F 1F 1F 1F "
    "3E 7C 7C 7C 7C 7C F9 F1 F1 F1 F1 F3 E7 C7 C7 C7 C7 CF 9F 1F 1F 1F 1F 3E 7C 7C 7C 7C 7C F9 F0 00 "
    "00 00 00 00 00 00 00 00";

struct Decoded {
    Picture picture;
    FrameResult result;
};

Decoded decode(const std::vector<uint8_t>& chunk, int strips, RainbowState* state = nullptr)
{
    RainbowState fresh;
    Decoded d;
    picture_resize(d.picture, strips);
    d.result = decode_frame(state ? *state : fresh, chunk.data(), chunk.size(), d.picture);
    return d;
}

// Every pixel of macroblock columns [first, last) of a strip: luma and chroma.
void expect_macroblocks(const Picture& p, int strip, int first, int last, int y, int u, int v)
{
    for (int line = 0; line < 16; line++) {
        for (int x = first * 16; x < last * 16; x++) {
            ASSERT_EQ(p.y[(strip * 16 + line) * 256 + x], y) << "x " << x << " line " << line;
        }
    }
    for (int line = 0; line < 8; line++) {
        for (int x = first * 8; x < last * 8; x++) {
            ASSERT_EQ(p.u[(strip * 8 + line) * 128 + x], u) << "x " << x;
            ASSERT_EQ(p.v[(strip * 8 + line) * 128 + x], v) << "x " << x;
        }
    }
}

void expect_clean(const FrameResult& r, int strips)
{
    EXPECT_EQ(r.strips_found, strips);
    EXPECT_EQ(r.damaged_strips, 0) << r.why;
    EXPECT_FALSE(r.extra_strips) << r.why;
}

TEST(StripExamples, FlatStripAtLevel100)
{
    const std::vector<uint8_t> chunk = table_strip("FF FF 00 E0", E1);
    ASSERT_EQ(chunk.size(), 234u);
    Decoded d = decode(chunk, 1);
    expect_clean(d.result, 1);
    expect_macroblocks(d.picture, 0, 0, 16, 100, 128, 128);
}

TEST(StripExamples, AFollowingF8StripKeepsTablesAndScale)
{
    // As E1 without tables and without the rescale code.
    BitWriter w;
    bit_writer_put_string(w, "011 0001 11111  000 11111  000 11111  000 11111  00 11111  00 11111");
    for (int mb = 1; mb < 16; mb++) {
        bit_writer_put_string(w, "000 11111 000 11111 000 11111 000 11111 00 11111 00 11111");
    }
    bit_writer_finish(w);
    std::vector<uint8_t> f8 = strip_assemble(0xF8, nullptr, w, StripConvention::correct);
    ASSERT_EQ(f8.size(), 106u);
    EXPECT_EQ(std::vector<uint8_t>(f8.begin(), f8.begin() + 8), hex("FF F8 00 60 63 F1 F1 F1"));
    std::vector<uint8_t> chunk = table_strip("FF FF 00 E0", E1);
    chunk.insert(chunk.end(), f8.begin(), f8.end());
    Decoded d = decode(chunk, 2);
    expect_clean(d.result, 2);
    expect_macroblocks(d.picture, 1, 0, 16, 100, 128, 128);
}

TEST(StripExamples, OneAcCoefficient)
{
    const std::vector<uint8_t> chunk =
        table_strip("FF FF 00 E2",
                    "FA 31 97 E3 E3 E3 E7 CF 8F 8F 8F 8F 9F 3E 3E 3E 3E 3E 7C F8 F8 F8 F8 F9 F3 E3 E3 E3 E3 E7 CF 8F "
                    "8F 8F 8F 9F 3E 3E 3E 3E 3E 7C F8 F8 F8 F8 F9 F3 E3 E3 E3 E3 E7 CF 8F 8F 8F 8F 9F 3E 3E 3E 3E 3E "
                    "7C F8 F8 F8 F8 F9 F3 E3 E3 E3 E3 E7 CF 8F 8F 8F 8F 9F 3E 3E 3E 3E 3E 7C F8 F8 F8 F8 F9 F3 E0 00 "
                    "00 00 00 00 00 00 00 00");
    ASSERT_EQ(chunk.size(), 236u);
    Decoded d = decode(chunk, 1);
    expect_clean(d.result, 1);
    const int row[8] = {110, 109, 106, 102, 98, 94, 91, 90};
    for (int line = 0; line < 16; line++) {
        for (int x = 0; x < 256; x++) {
            const int want = line < 8 && x < 8 ? row[x] : 100;
            ASSERT_EQ(d.picture.y[line * 256 + x], want) << "x " << x << " line " << line;
        }
    }
    expect_macroblocks(d.picture, 0, 1, 16, 100, 128, 128);
}

TEST(StripExamples, NullRunsResetThePredictors)
{
    std::vector<uint8_t> chunk =
        table_strip("FF FF 00 D0",
                    "FA 7B D5 8F C7 C7 C7 CF 9F 1F 1F 1F 1F 3E 7C 7C 7C 7C 7C F9 F1 F1 F1 F1 F3 E7 C7 C7 C7 C7 CF 9F "
                    "1F 1F 1F 1F 3E 7C 7C 7C 7C 7C F9 F1 F1 F1 F1 F3 E7 C7 C7 C7 C7 CF 9F 1F 1F 1F 1F 3E 7C 7C 7C 7C "
                    "7C F9 F1 F1 F1 F1 F3 E7 C7 C7 C7 C7 CF 9F 00 00 00 00 00 00 00 00");
    ASSERT_EQ(chunk.size(), 218u);
    const std::vector<uint8_t> second = hex("FF F8 00 06 F7 EE F0 00 00 00 00 00 00 00 00 00");
    chunk.insert(chunk.end(), second.begin(), second.end());
    Decoded d = decode(chunk, 2);
    expect_clean(d.result, 2);
    expect_macroblocks(d.picture, 0, 0, 3, 0, 128, 128);
    expect_macroblocks(d.picture, 0, 3, 16, 100, 128, 128);
    expect_macroblocks(d.picture, 1, 0, 16, 0, 128, 128);

    // The null colour is the player's: registers 0, 0, 0 give mid-grey.
    RainbowState grey;
    grey.null_y = 128;
    Decoded g = decode(chunk, 2, &grey);
    expect_macroblocks(g.picture, 0, 0, 3, 128, 128, 128);
    expect_macroblocks(g.picture, 1, 0, 16, 128, 128, 128);
}

struct RescaleCase {
    const char* name;
    std::string header;
    std::string entropy;
    int mb0_y, mb0_u, mb0_v, rest_y;
};

void PrintTo(const RescaleCase& c, std::ostream* os)
{
    *os << c.name;
}

class RescaleExample : public ::testing::TestWithParam<RescaleCase> {};

TEST_P(RescaleExample, ChromaDcFollowsTheRule)
{
    const RescaleCase& c = GetParam();
    Decoded d = decode(table_strip(c.header, c.entropy), 1);
    expect_clean(d.result, 1);
    expect_macroblocks(d.picture, 0, 0, 1, c.mb0_y, c.mb0_u, c.mb0_v);
    expect_macroblocks(d.picture, 0, 1, 16, c.rest_y, 128, 128);
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, RescaleExample,
    ::testing::Values(RescaleCase{"rescale_4", "FF FF 00 E6", E4, 100, 89, 158, 100},
                      RescaleCase{"rescale_8", "FF FF 00 E6", "FC" + E4.substr(2), 72, 89, 158, 72},
                      RescaleCase{"no_rescale", "FF FF 00 E4", E4_NO_RESCALE, 100, 0, 248, 100}),
    [](const ::testing::TestParamInfo<RescaleCase>& info) { return std::string(info.param.name); });

TEST(StripExamples, StuffedBytesInBothSizeConventions)
{
    const std::vector<uint8_t> correct = table_strip("FF FF 00 E2", E5);
    ASSERT_EQ(correct.size(), 236u);
    std::vector<uint8_t> legacy = table_strip("FF FF 00 E0", E5);
    legacy.resize(227);  // up to the last entropy byte, F0
    ASSERT_EQ(legacy.back(), 0xF0);

    // F8 strips in each convention, inheriting scale 15: 16 flat
    // macroblocks with DC -4 (category 3: 010, then 011), as E5 codes them.
    BitWriter w;
    for (int mb = 0; mb < 16; mb++) {
        bit_writer_put_string(w, mb == 0 ? "010 011 11111" : "000 11111");
        bit_writer_put_string(w, "000 11111 000 11111 000 11111 00 11111 00 11111");
    }
    bit_writer_finish(w);
    const std::vector<uint8_t> next_correct = strip_assemble(0xF8, nullptr, w, StripConvention::correct);
    const std::vector<uint8_t> next_legacy = strip_assemble(0xF8, nullptr, w, StripConvention::legacy);

    const std::vector<std::vector<uint8_t>> firsts = {correct, legacy};
    const std::vector<std::vector<uint8_t>> seconds = {next_correct, next_legacy};
    for (const auto& first : firsts) {
        Decoded one = decode(first, 1);
        expect_clean(one.result, 1);
        expect_macroblocks(one.picture, 0, 0, 16, 98, 128, 128);
        for (const auto& second : seconds) {
            std::vector<uint8_t> chunk = first;
            chunk.insert(chunk.end(), second.begin(), second.end());
            Decoded two = decode(chunk, 2);
            expect_clean(two.result, 2);
            expect_macroblocks(two.picture, 0, 0, 16, 98, 128, 128);
            expect_macroblocks(two.picture, 1, 0, 16, 98, 128, 128);
        }
    }
}

TEST(StripExamples, LumaBlocksGoDownTheLeftColumnFirst)
{
    // Scale 4 (q 4: level = 128 + 2 x DC); MB 0's luma DCs -14, -4, 6, 16
    // in stream order, the other macroblocks with no difference (DC 16).
    BitWriter w;
    bit_writer_put_string(w, "111110100");
    bit_writer_put_string(w, "011 0001 11111");  // -14
    bit_writer_put_string(w, "011 1010 11111");  // +10
    bit_writer_put_string(w, "011 1010 11111");
    bit_writer_put_string(w, "011 1010 11111");
    bit_writer_put_string(w, "00 11111 00 11111");
    for (int mb = 1; mb < 16; mb++) {
        bit_writer_put_string(w, "000 11111 000 11111 000 11111 000 11111 00 11111 00 11111");
    }
    bit_writer_finish(w);
    Decoded d = decode(strip_assemble(0xFF, hex(TABLES).data(), w, StripConvention::correct), 1);
    expect_clean(d.result, 1);
    const Picture& p = d.picture;
    EXPECT_EQ(p.y[0 * 256 + 0], 100);    // top left
    EXPECT_EQ(p.y[8 * 256 + 0], 120);    // bottom left
    EXPECT_EQ(p.y[0 * 256 + 8], 140);    // top right
    EXPECT_EQ(p.y[15 * 256 + 15], 160);  // bottom right
    expect_macroblocks(p, 0, 1, 16, 160, 128, 128);
}

TEST(StripExamples, PredictorsRestartInEveryStrip)
{
    // Two F8 strips after E1, each coding MB 0's first DC as -14 again.
    BitWriter w;
    bit_writer_put_string(w, "011 0001 11111 000 11111 000 11111 000 11111 00 11111 00 11111");
    for (int mb = 1; mb < 16; mb++) {
        bit_writer_put_string(w, "000 11111 000 11111 000 11111 000 11111 00 11111 00 11111");
    }
    bit_writer_finish(w);
    std::vector<uint8_t> chunk = table_strip("FF FF 00 E0", E1);
    for (int i = 0; i < 2; i++) {
        const std::vector<uint8_t> s = strip_assemble(0xF8, nullptr, w, StripConvention::correct);
        chunk.insert(chunk.end(), s.begin(), s.end());
    }
    Decoded d = decode(chunk, 3);
    expect_clean(d.result, 3);
    for (int strip = 0; strip < 3; strip++) {
        expect_macroblocks(d.picture, strip, 0, 16, 100, 128, 128);
    }
}

struct RunCase {
    const char* name;
    std::string codes;  // MB 0's first block after its DC
    int natural;        // where the +5 lands (natural index)
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZeroRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(ZeroRuns, PlaceTheCoefficient)
{
    const RunCase& c = GetParam();
    BitWriter w;
    bit_writer_put_string(w, "111110100 011 0001 " + c.codes);
    bit_writer_put_string(w, "000 11111 000 11111 000 11111 00 11111 00 11111");
    for (int mb = 1; mb < 16; mb++) {
        bit_writer_put_string(w, "000 11111 000 11111 000 11111 000 11111 00 11111 00 11111");
    }
    bit_writer_finish(w);
    const std::vector<uint8_t> tables = hex(TABLES);
    Decoded d = decode(strip_assemble(0xFF, tables.data(), w, StripConvention::correct), 1);
    expect_clean(d.result, 1);
    // DC -56 and q x 5 at the coefficient, by the reference definition.
    const double pi = acos(-1.0);
    const int u = c.natural % 8, v = c.natural / 8;
    const double f = tables[c.natural] * 5.0;
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            const double s = -28 + f * cos((2 * x + 1) * u * pi / 16) * cos((2 * y + 1) * v * pi / 16);
            const int level = static_cast<int>(floor(s + 0.5)) + 128;
            ASSERT_EQ(d.picture.y[y * 256 + x], level < 0 ? 0 : (level > 255 ? 255 : level)) << x << "," << y;
        }
    }
    for (int line = 8; line < 16; line++) {
        for (int x = 0; x < 16; x++) {
            ASSERT_EQ(d.picture.y[line * 256 + x], 100);
        }
    }
    expect_macroblocks(d.picture, 0, 1, 16, 100, 128, 128);
}

// ZRL is 111101111111, EOB 11111; symbol 03 (run 0, size 3) is 100, F3
// (run 15, size 3) 111101111001, E3 (run 14, size 3) 111101110001, +5 the value bits 101.
INSTANTIATE_TEST_SUITE_P(
    Codes, ZeroRuns,
    ::testing::Values(RunCase{"three_zrl", "111101111111 111101111111 111101111111 100 101 11111", 59},
                      RunCase{"two_zrl_and_run_15", "111101111111 111101111111 111101111001 101 11111", 58},
                      // The last position takes no EOB after it.
                      RunCase{"last_position", "111101111111 111101111111 111101111111 111101110001 101", 63}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST(StripCount, AFrameWithOtherThanTheMoviesCountIsReported)
{
    // One strip where the movie has two: the second stays grey.
    Decoded fewer = decode(table_strip("FF FF 00 E0", E1), 2);
    EXPECT_EQ(fewer.result.strips_found, 1);
    EXPECT_EQ(fewer.result.damaged_strips, 1);
    EXPECT_EQ(fewer.result.why, "1 of its 2 strips found: no strip header after byte 226");
    expect_macroblocks(fewer.picture, 0, 0, 16, 100, 128, 128);
    expect_macroblocks(fewer.picture, 1, 0, 16, 128, 128, 128);

    // Two where it has one: the first is shown.
    std::vector<uint8_t> chunk = table_strip("FF FF 00 E0", E1);
    const std::vector<uint8_t> again = chunk;
    chunk.insert(chunk.end(), again.begin(), again.end());
    Decoded more = decode(chunk, 1);
    EXPECT_EQ(more.result.damaged_strips, 0);
    EXPECT_TRUE(more.result.extra_strips);
    EXPECT_EQ(more.result.why,
              "more strips than the movie's 1 (another strip header at byte 234); the rest is not shown");
    expect_macroblocks(more.picture, 0, 0, 16, 100, 128, 128);
}

TEST(StripCount, DataCutShortLeavesTheStripGrey)
{
    std::vector<uint8_t> chunk = table_strip("FF FF 00 E0", E1);
    chunk.resize(200);
    Decoded d = decode(chunk, 1);
    EXPECT_EQ(d.result.damaged_strips, 1);
    // Past the end the reader gives zero bits, never bytes of memory.
    EXPECT_EQ(d.result.why.substr(0, 32), "strip 1 (byte 0): its data runs ");
    EXPECT_NE(d.result.why.find(" byte(s) past the end of the chunk"), std::string::npos) << d.result.why;
    expect_macroblocks(d.picture, 0, 0, 16, 128, 128, 128);
    chunk.resize(100);
    Decoded tables = decode(chunk, 1);
    EXPECT_EQ(tables.result.why, "strip 1 (byte 0): its quantiser tables are cut short by the end of the chunk");
}

TEST(StripExamples, PaletteStrip)
{
    std::vector<uint8_t> chunk = hex("FF F0 00 32 1F 20 F0");
    for (int i = 0; i < 15; i++) {
        const std::vector<uint8_t> run = hex("30 FF 00");
        chunk.insert(chunk.end(), run.begin(), run.end());
    }
    ASSERT_EQ(chunk.size(), 52u);
    Decoded d = decode(chunk, 1);
    expect_clean(d.result, 1);
    EXPECT_TRUE(d.result.palette);
    // Grey levels of the indices: index x 17 for 4-bit indices.
    for (int x = 0; x < 256; x++) {
        ASSERT_EQ(d.picture.y[x], x < 15 ? 17 : 34) << x;
    }
    for (int i = 256; i < 4096; i++) {
        ASSERT_EQ(d.picture.y[i], 51) << i;
    }
}

}  // namespace
