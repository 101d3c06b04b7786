// SPDX-License-Identifier: GPL-3.0-or-later
// The sound chip's ADPCM against the worked examples of its fact sheet.
#include <gtest/gtest.h>

#include <vector>

#include "codec/adpcm_decoder.h"

namespace {

// Decodes from the state in channel and leaves the new state there, so a caller can go on with the
// next piece. The samples are widened to int to compare with plain lists of numbers.
std::vector<int> decode(const std::vector<uint8_t>& bytes, AdpcmModel model, AdpcmChannel& channel)
{
    // Each byte holds two 4-bit codes and each code gives one sample.
    std::vector<int16_t> out(2 * bytes.size());
    adpcm_decode(channel, model, bytes.data(), bytes.size(), out.data());
    return std::vector<int>(out.begin(), out.end());
}

// Starts from a new channel at each call, so no result depends on an earlier one.
std::vector<int> decode(const std::vector<uint8_t>& bytes, AdpcmModel model = AdpcmModel::chip)
{
    AdpcmChannel channel;
    return decode(bytes, model, channel);
}

// The bytes are decoded from a fresh channel and give two samples each. The name becomes part of
// the test's name, so it must be unique and hold only letters, digits and underscores.
struct AdpcmCase {
    const char* name;
    std::vector<uint8_t> bytes;
    AdpcmModel model;
    std::vector<int> samples;
};

// GoogleTest finds this by its signature and prints the case's name in place of its raw contents.
void PrintTo(const AdpcmCase& c, std::ostream* os)
{
    *os << c.name;
}

class AdpcmExample : public ::testing::TestWithParam<AdpcmCase> {};

TEST_P(AdpcmExample, DecodesToTheGivenSamples)
{
    EXPECT_EQ(decode(GetParam().bytes, GetParam().model), GetParam().samples);
}

// In these samples a code moves the output by 2 * step * (magnitude + 1), downwards when bit 3 is
// set. The first 7 meets step 16: 2 * 16 * 8 = 256. The models differ in their limits and in the
// top step: from the upper limit, code F gives 32766 - 16 * 1552 = 7934 on the chip and 16383 - 16
// * 1522 = -7969 on the other.
INSTANTIATE_TEST_SUITE_P(Sheet, AdpcmExample,
                         ::testing::Values(
                             // Low nibble first: 07 gives codes 7 then 0.
                             AdpcmCase{"four_bytes",
                                       {0x07, 0x77, 0x80, 0x1F},
                                       AdpcmModel::chip,
                                       {256, 324, 820, 1876, 2162, 1902, 14, 1026}},
                             AdpcmCase{"four_bytes_1522",
                                       {0x07, 0x77, 0x80, 0x1F},
                                       AdpcmModel::codec1522,
                                       {256, 324, 820, 1876, 2162, 1902, 14, 1026}},
                             AdpcmCase{"saturation_up",
                                       {0x77, 0x77, 0x77, 0x77},
                                       AdpcmModel::chip,
                                       {256, 800, 1968, 4480, 9872, 21456, 32766, 32766}},
                             AdpcmCase{"saturation_up_1522",
                                       {0x77, 0x77, 0x77, 0x77},
                                       AdpcmModel::codec1522,
                                       {256, 800, 1968, 4480, 9872, 16383, 16383, 16383}},
                             AdpcmCase{"saturation_down",
                                       {0x77, 0x77, 0x77, 0x77, 0xFF, 0xFF, 0xFF, 0xFF},
                                       AdpcmModel::chip,
                                       {256, 800, 1968, 4480, 9872, 21456, 32766, 32766, 7934, -16898, -32768, -32768,
                                        -32768, -32768, -32768, -32768}},
                             AdpcmCase{"saturation_down_1522",
                                       {0x77, 0x77, 0x77, 0x77, 0xFF, 0xFF, 0xFF, 0xFF},
                                       AdpcmModel::codec1522,
                                       {256, 800, 1968, 4480, 9872, 16383, 16383, 16383, -7969, -16384, -16384, -16384,
                                        -16384, -16384, -16384, -16384}},
                             // Zeros climb by 16 a code with the index held at its floor.
                             AdpcmCase{"zeros_climb", {0x00, 0x00}, AdpcmModel::chip, {32, 64, 96, 128}},
                             AdpcmCase{"near_silence", {0x80, 0x80}, AdpcmModel::chip, {32, 0, 32, 0}}),
                         [](const ::testing::TestParamInfo<AdpcmCase>& info) { return std::string(info.param.name); });

TEST(Adpcm, StereoGroupsDecodeWithAChannelStateEach)
{
    // The MIX file holds each channel's bytes as a piece of its own: left
    // 07 77 99 99, right 80 1F 11 11.
    EXPECT_EQ(decode({0x07, 0x77, 0x99, 0x99}), (std::vector<int>{256, 324, 820, 1876, 1304, 784, 312, -116}));
    // The bytes 80 1F also end the four_bytes case, where they give 2162, 1902, 14, 1026; here
    // they meet a fresh channel, so a state shared between left and right would show at once.
    EXPECT_EQ(decode({0x80, 0x1F, 0x11, 0x11}), (std::vector<int>{32, 0, -256, -120, 4, 116, 216, 308}));
}

// Cuts the four_bytes case in two and expects the same samples. If the state were lost at the cut,
// the second half would begin 32, 0 and not 2162, 1902.
TEST(Adpcm, StateCarriesAcrossPieces)
{
    AdpcmChannel channel;
    std::vector<int> first = decode({0x07, 0x77}, AdpcmModel::chip, channel);
    std::vector<int> second = decode({0x80, 0x1F}, AdpcmModel::chip, channel);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, (std::vector<int>{256, 324, 820, 1876, 2162, 1902, 14, 1026}));
}

TEST(Adpcm, StepIndexStaysWithinItsBounds)
{
    AdpcmChannel channel;
    // Each 7 raises the index by 8, so six codes reach 48 and the other four push against the
    // upper bound.
    for (int i = 0; i < 10; i++) {
        adpcm_decode_code(channel, AdpcmModel::chip, 7);
    }
    EXPECT_EQ(channel.index, 48);
    EXPECT_EQ(adpcm_step(AdpcmModel::chip, 48), 1552);
    EXPECT_EQ(adpcm_step(AdpcmModel::codec1522, 48), 1522);
    // Code 8 is the sign bit with magnitude 0 and lowers the index by 1: 48 codes bring it to 0
    // and the last 12 push against the floor.
    for (int i = 0; i < 60; i++) {
        adpcm_decode_code(channel, AdpcmModel::chip, 0x8);
    }
    EXPECT_EQ(channel.index, 0);
    EXPECT_EQ(adpcm_step(AdpcmModel::chip, 0), 16);
}

TEST(Adpcm, IndexChangesByMagnitude)
{
    // Small magnitudes, 0 to 3, shrink the step slowly; 4 to 7 enlarge it by 2 to 8 places. The
    // sign bit has no part in it, so eight entries cover all sixteen codes.
    const int expected[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    for (unsigned m = 0; m < 8; m++) {
        EXPECT_EQ(adpcm_index_change(m), expected[m]) << m;
    }
}

}  // namespace
