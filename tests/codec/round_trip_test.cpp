// SPDX-License-Identifier: GPL-3.0-or-later
// Round trips through the test encoder: pictures and a sine, encoded from
// the fact sheet's rules and decoded, against their originals.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "codec/adpcm_decoder.h"
#include "codec/adpcm_encoder.h"
#include "codec/strip_decoder.h"
#include "codec/strip_encoder.h"
#include "test_content.h"

namespace {

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); i++) {
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    }
    const double mse = sum / static_cast<double>(a.size());
    return mse == 0 ? 99 : 10 * log10(255.0 * 255.0 / mse);
}

struct PictureCase {
    int scale;
    double luma_db, chroma_db;
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << "scale_" << c.scale;
}

class PictureRoundTrip : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureRoundTrip, DecodesCloseToTheOriginal)
{
    const PictureCase& c = GetParam();
    const Picture original = test_picture(3, 15);
    const std::vector<uint8_t> chunk = encode_picture(original, c.scale);
    RainbowState state;
    Picture decoded;
    picture_resize(decoded, 15);
    const FrameResult result = decode_frame(state, chunk.data(), chunk.size(), decoded);
    ASSERT_EQ(result.damaged_strips, 0) << result.why;
    ASSERT_FALSE(result.extra_strips) << result.why;
    const double y = psnr(original.y, decoded.y);
    const double u = psnr(original.u, decoded.u);
    const double v = psnr(original.v, decoded.v);
    EXPECT_GE(y, c.luma_db);
    EXPECT_GE(u, c.chroma_db);
    EXPECT_GE(v, c.chroma_db);
    RecordProperty("psnr_y", std::to_string(y));
    printf("scale %d: %zu bytes, PSNR Y %.2f U %.2f V %.2f dB\n", c.scale, chunk.size(), y, u, v);
}

INSTANTIATE_TEST_SUITE_P(Scales, PictureRoundTrip,
                         ::testing::Values(PictureCase{0, 45, 45}, PictureCase{8, 30, 30}, PictureCase{15, 30, 30}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             return "scale_" + std::to_string(info.param.scale);
                         });

// The power of the fitted sine of hz against everything else.
double snr_at(const std::vector<int16_t>& s, double hz, double rate)
{
    const double w = 2 * acos(-1.0) * hz / rate;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t n = 0; n < s.size(); n++) {
        const double t = w * static_cast<double>(n);
        const double a = sin(t), b = cos(t);
        ss += a * a;
        cc += b * b;
        sc += a * b;
        ys += s[n] * a;
        yc += s[n] * b;
    }
    const double det = ss * cc - sc * sc;
    const double ka = (ys * cc - yc * sc) / det, kb = (yc * ss - ys * sc) / det;
    double signal = 0, noise = 0;
    for (size_t n = 0; n < s.size(); n++) {
        const double t = w * static_cast<double>(n);
        const double fit = ka * sin(t) + kb * cos(t);
        signal += fit * fit;
        noise += (s[n] - fit) * (s[n] - fit);
    }
    return 10 * log10(signal / noise);
}

TEST(SoundRoundTrip, SineKeepsItsFrequency)
{
    const double rate = 15734, hz = 440;
    std::vector<int16_t> original(2 * 15734);
    for (size_t n = 0; n < original.size(); n++) {
        original[n] = test_sine(n, hz, rate);
    }
    AdpcmChannel encoder;
    const std::vector<uint8_t> coded = adpcm_encode(encoder, original.data(), original.size());
    ASSERT_EQ(coded.size(), original.size() / 2);
    AdpcmChannel decoder;
    std::vector<int16_t> decoded(original.size());
    adpcm_decode(decoder, AdpcmModel::chip, coded.data(), coded.size(), decoded.data());
    const double snr = snr_at(decoded, hz, rate);
    printf("sine %.0f Hz at %.0f Hz: SNR %.2f dB\n", hz, rate, snr);
    EXPECT_GE(snr, 30);
    EXPECT_EQ(decoder.predictor, encoder.predictor);
}

}  // namespace
