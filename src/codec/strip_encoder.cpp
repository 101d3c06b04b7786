// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/strip_encoder.h"

#include <math.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/fdct.h"
#include "codec/huffman.h"
#include "codec/quantiser.h"
#include "codec/strip_format.h"
#include "codec/value_bits.h"

namespace {

// The transform is a JPEG FDCT divided by 4 and the JPEG FDCT keeps the
// energy, so an error in a coefficient is 16 times that in the samples.
constexpr double SAMPLE_ERROR_PER_COEFFICIENT_ERROR = 16;
constexpr int LARGEST_VALUE = 511;  // size category 9
constexpr int CHROMA_WIDTH = PICTURE_WIDTH / 2;

// Where the entropy bits go: the strip's bytes, or only their count when
// measuring. Both see the same bits, so the count is that of the bytes,
// stuffing included.
inline void put_bits(BitWriter& w, uint32_t value, int bits)
{
    bit_writer_put(w, value, bits);
}

inline void put_bits(BitTally& t, uint32_t value, int bits)
{
    bit_tally_put(t, value, bits);
}

template <typename Sink> inline void put_code(Sink& w, const HuffmanCode& code)
{
    put_bits(w, code.bits, code.length);
}

// A code and the s value bits after it, in one go.
template <typename Sink> inline void put_code_value(Sink& w, const HuffmanCode& code, int v, int s)
{
    if (s > 0)
        put_bits(w, (static_cast<uint32_t>(code.bits) << s) | value_bits(v, s), code.length + s);
    else
        put_code(w, code);
}

// Bit k: value k is not 0.
inline uint64_t nonzero_mask(const int* value)
{
    uint64_t mask = 0;
#if defined(__SSE2__)
    // Sixteen values at a time, narrowed to bytes (saturating, so no value
    // becomes 0) and compared with 0.
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < 64; k += 16) {
        const __m128i* v = reinterpret_cast<const __m128i*>(value + k);
        const __m128i a = _mm_packs_epi32(_mm_loadu_si128(v), _mm_loadu_si128(v + 1));
        const __m128i b = _mm_packs_epi32(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3));
        const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_packs_epi16(a, b), zero));
        mask |= static_cast<uint64_t>(~zeros & 0xFFFF) << k;
    }
#else
    for (int k = 0; k < 64; k++)
        mask |= static_cast<uint64_t>(value[k] != 0) << k;
#endif
    return mask;
}

// Quantises one block, writes its DC difference and AC codes, and returns
// its squared error in coefficient units.
template <typename Sink>
double code_block(Sink& w, const float* zigzag, const uint8_t* step, const float* step_value, const float* inverse,
                  int& predictor, const HuffmanCodes& dc, const HuffmanCodes& ac)
{
    // Rounded half away from zero, clamped to what a size category holds;
    // one straight pass the compiler can keep in vector registers.
    int value[64];
    float lanes[8] = {};
    for (int k = 0; k < 64; k += 8) {
        for (int j = 0; j < 8; j++) {
            const float x = zigzag[k + j] * inverse[k + j];
            int r = static_cast<int>(x + copysignf(0.5f, x));
            r = r > LARGEST_VALUE ? LARGEST_VALUE : r;
            r = r < -LARGEST_VALUE ? -LARGEST_VALUE : r;
            value[k + j] = r;
            const float e = zigzag[k + j] - step_value[k + j] * static_cast<float>(r);
            lanes[j] += e * e;
        }
    }
    double error = 0;
    for (float lane : lanes)
        error += lane;
    // Bit k: AC value k is not 0. The codes go from one to the next, runs
    // of zeros between them, without looking at every zero.
    uint64_t nonzero = nonzero_mask(value) & ~1ull;
    int diff = value[0] - predictor;
    if (diff > LARGEST_VALUE || diff < -LARGEST_VALUE) {
        // Out of reach of one difference: the decoder gets as near as it can.
        diff = diff > 0 ? LARGEST_VALUE : -LARGEST_VALUE;
        const float e0 = zigzag[0] - static_cast<float>(step[0] * value[0]);
        const float e1 = zigzag[0] - static_cast<float>(step[0] * (predictor + diff));
        error += e1 * e1 - e0 * e0;
    }
    predictor += diff;
    put_code_value(w, dc.of[value_category(diff)], diff, value_category(diff));
    int previous = 0;
    while (nonzero) {
        const int k = __builtin_ctzll(nonzero);
        nonzero &= nonzero - 1;
        int run = k - previous - 1;
        previous = k;
        while (run >= 16) {
            put_code(w, ac.of[RAINBOW_SYMBOL_ZRL]);
            run -= 16;
        }
        const int v = value[k];
        const int vs = value_category(v);
        put_code_value(w, ac.of[run * 16 + vs], v, vs);
    }
    if (previous < 63)
        put_code(w, ac.of[RAINBOW_SYMBOL_EOB]);
    return error;
}

void transform_block(const uint8_t* plane, int stride, float* zigzag)
{
    float f[64];
    fdct_samples(plane, stride, f);
    for (int k = 0; k < 64; k++)
        zigzag[k] = f[ZIGZAG[k]];
}

const uint8_t* luma_of(const Picture& p, int strip, int mb)
{
    return p.y.data() + static_cast<size_t>(strip) * STRIP_LINES * PICTURE_WIDTH + mb * 16;
}

size_t chroma_at(int strip, int mb)
{
    return static_cast<size_t>(strip) * 8 * CHROMA_WIDTH + mb * 8;
}

}  // namespace

size_t strip_stored_size(bool tables, size_t entropy_bytes)
{
    return STRIP_HEADER_SIZE + (tables ? 2 * QUANT_TABLE_BYTES : 0) + entropy_bytes + entropy_bytes % 2 +
           STRIP_DUMMY_WORD_BYTES + STRIP_GUARD_BYTES;
}

std::vector<uint8_t> strip_assemble(uint8_t type, const uint8_t* tables, const BitWriter& entropy,
                                    StripConvention convention)
{
    const size_t table_bytes = tables ? 2 * QUANT_TABLE_BYTES : 0;
    std::vector<uint8_t> out;
    out.reserve(strip_stored_size(tables != nullptr, entropy.bytes.size()));
    out.push_back(STRIP_MARKER);
    out.push_back(type);
    out.push_back(0);
    out.push_back(0);
    if (tables)
        out.insert(out.end(), tables, tables + table_bytes);
    out.insert(out.end(), entropy.bytes.begin(), entropy.bytes.end());
    size_t size;
    if (convention == StripConvention::correct) {
        if (entropy.bytes.size() % 2)
            out.push_back(0);
        out.insert(out.end(), STRIP_DUMMY_WORD_BYTES, 0);
        size = out.size() - STRIP_HEADER_SIZE;
        out.insert(out.end(), STRIP_GUARD_BYTES, 0);
    } else {
        size = 2 + table_bytes + entropy.unstuffed;
    }
    out[2] = static_cast<uint8_t>(size >> 8);
    out[3] = static_cast<uint8_t>(size);
    return out;
}

void quantiser_set_make(const uint8_t* base_tables, QuantiserSet& set)
{
    for (int i = 0; i < 2 * QUANT_TABLE_BYTES; i++)
        set.base[i] = base_tables[i];
    for (int factor = 0; factor < RESCALE_FACTORS; factor++) {
        uint8_t work[2][64];
        rescale_tables(base_tables, base_tables + QUANT_TABLE_BYTES, static_cast<unsigned>(factor), work[0], work[1]);
        for (int c = 0; c < 2; c++)
            for (int k = 0; k < 64; k++) {
                set.step[factor][c][k] = work[c][ZIGZAG[k]];
                set.inverse[factor][c][k] = 1.0f / static_cast<float>(work[c][ZIGZAG[k]]);
                set.step_value[factor][c][k] = static_cast<float>(work[c][ZIGZAG[k]]);
            }
    }
}

const QuantiserSet& common_quantiser_set()
{
    static const QuantiserSet set = [] {
        QuantiserSet s;
        quantiser_set_make(COMMON_BASE_TABLES, s);
        return s;
    }();
    return set;
}

void strip_transform(const Picture& p, int strip, StripCoefficients& out)
{
    for (int mb = 0; mb < STRIP_MACROBLOCKS; mb++) {
        const uint8_t* y = luma_of(p, strip, mb);
        for (int block = 0; block < 4; block++)
            transform_block(y + luma_block_offset(block, PICTURE_WIDTH), PICTURE_WIDTH, out.zigzag[mb][block]);
        const size_t c = chroma_at(strip, mb);
        transform_block(p.u.data() + c, CHROMA_WIDTH, out.zigzag[mb][4]);
        transform_block(p.v.data() + c, CHROMA_WIDTH, out.zigzag[mb][5]);
    }
    out.null_macroblocks = 0;
    out.null_error = 0;
}

void strip_mark_null(const Picture& p, int strip, uint8_t y, uint8_t u, uint8_t v, int tolerance,
                     StripCoefficients& out)
{
    out.null_macroblocks = 0;
    out.null_error = 0;
    for (int mb = 0; mb < STRIP_MACROBLOCKS; mb++) {
        double error = 0;
        bool near = true;
        auto look = [&](const uint8_t* plane, int stride, int size, uint8_t colour) {
            for (int line = 0; line < size && near; line++)
                for (int x = 0; x < size; x++) {
                    const int d = plane[line * stride + x] - colour;
                    if (d > tolerance || d < -tolerance) {
                        near = false;
                        break;
                    }
                    error += d * d;
                }
        };
        look(luma_of(p, strip, mb), PICTURE_WIDTH, 16, y);
        look(p.u.data() + chroma_at(strip, mb), CHROMA_WIDTH, 8, u);
        look(p.v.data() + chroma_at(strip, mb), CHROMA_WIDTH, 8, v);
        if (near) {
            out.null_macroblocks = static_cast<uint16_t>(out.null_macroblocks | (1u << mb));
            out.null_error += error;
        }
    }
}

namespace {

// The strip's entropy bits at one factor into w; the squared error of its
// samples.
template <typename Sink> double entropy_bits(const StripCoefficients& c, const QuantiserSet& q, int factor, Sink& w)
{
    const RainbowCodes& codes = rainbow_codes();
    put_code(w, codes.dc_y.of[RAINBOW_SYMBOL_RESCALE + factor]);
    double error = 0;
    int py = 0, pu = 0, pv = 0;
    int mb = 0;
    while (mb < STRIP_MACROBLOCKS) {
        if (c.null_macroblocks & (1u << mb)) {
            int run = 1;
            while (mb + run < STRIP_MACROBLOCKS && (c.null_macroblocks & (1u << (mb + run))))
                run++;
            // The run's length in the run nibble of an AC-Y code of size 1,
            // whose one value bit means nothing.
            put_code(w, codes.dc_y.of[RAINBOW_SYMBOL_NULL_RUN]);
            put_code(w, codes.ac_y.of[(run - 1) * 16 + 1]);
            put_bits(w, 1, 1);
            py = pu = pv = 0;
            mb += run;
            continue;
        }
        for (int block = 0; block < 4; block++)
            error += code_block(w, c.zigzag[mb][block], q.step[factor][0], q.step_value[factor][0],
                                q.inverse[factor][0], py, codes.dc_y, codes.ac_y);
        error += code_block(w, c.zigzag[mb][4], q.step[factor][1], q.step_value[factor][1], q.inverse[factor][1], pu,
                            codes.dc_uv, codes.ac_uv);
        error += code_block(w, c.zigzag[mb][5], q.step[factor][1], q.step_value[factor][1], q.inverse[factor][1], pv,
                            codes.dc_uv, codes.ac_uv);
        mb++;
    }
    return error * SAMPLE_ERROR_PER_COEFFICIENT_ERROR + c.null_error;
}

}  // namespace

double strip_entropy(const StripCoefficients& c, const QuantiserSet& q, int factor, BitWriter& w)
{
    bit_writer_reset(w);
    const double error = entropy_bits(c, q, factor, w);
    bit_writer_finish(w);
    return error;
}

double strip_cost(const StripCoefficients& c, const QuantiserSet& q, int factor, bool tables, uint32_t& bytes)
{
    BitTally tally;
    const double error = entropy_bits(c, q, factor, tally);
    bytes = static_cast<uint32_t>(strip_stored_size(tables, bit_tally_finish(tally)));
    return error;
}

void strip_measure(const StripCoefficients& c, const QuantiserSet& q, bool tables, StripCosts& costs)
{
    for (int factor = 0; factor < RESCALE_FACTORS; factor++)
        costs.error[factor] = static_cast<float>(strip_cost(c, q, factor, tables, costs.bytes[factor]));
}

void strip_append(std::vector<uint8_t>& chunk, const StripCoefficients& c, const QuantiserSet& q, int factor,
                  bool tables, BitWriter& scratch)
{
    strip_entropy(c, q, factor, scratch);
    const std::vector<uint8_t> strip = strip_assemble(tables ? STRIP_DCT_TABLES : STRIP_DCT, tables ? q.base : nullptr,
                                                      scratch, StripConvention::correct);
    chunk.insert(chunk.end(), strip.begin(), strip.end());
}

namespace {

std::vector<uint8_t> encode_strips(const Picture& p, const uint8_t* factors, bool tables_in_every_strip)
{
    const QuantiserSet& q = common_quantiser_set();
    std::vector<uint8_t> chunk;
    BitWriter scratch;
    StripCoefficients c;
    for (int strip = 0; strip < p.height / STRIP_LINES; strip++) {
        strip_transform(p, strip, c);
        strip_append(chunk, c, q, factors[strip], strip == 0 || tables_in_every_strip, scratch);
    }
    return chunk;
}

}  // namespace

std::vector<uint8_t> encode_picture_scaled(const Picture& p, const uint8_t* factors)
{
    return encode_strips(p, factors, false);
}

std::vector<uint8_t> encode_picture(const Picture& p, int scale)
{
    const std::vector<uint8_t> factors(static_cast<size_t>(p.height / STRIP_LINES), static_cast<uint8_t>(scale));
    return encode_strips(p, factors.data(), true);
}
