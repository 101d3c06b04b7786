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
    bit_tally_put_fit(t, value, bits);
}

template <typename Sink> inline void put_code(Sink& w, const HuffmanCode& code)
{
    put_bits(w, code.bits, code.length);
}

// A code and the value bits after it as one word: its bits at the low end,
// their count from bit CODE_LENGTH_SHIFT up.
constexpr int CODE_LENGTH_SHIFT = 27;
constexpr int VALUES = 2 * LARGEST_VALUE + 1;  // -511 .. 511

inline uint32_t code_word(const HuffmanCode& code, int v, int s)
{
    const uint32_t bits = s > 0 ? (static_cast<uint32_t>(code.bits) << s) | value_bits(v, s) : code.bits;
    return static_cast<uint32_t>(code.length + s) << CODE_LENGTH_SHIFT | bits;
}

template <typename Sink> inline void put_word(Sink& w, uint32_t word)
{
    put_bits(w, word & ((1u << CODE_LENGTH_SHIFT) - 1), static_cast<int>(word >> CODE_LENGTH_SHIFT));
}

// Every value's code word, looked up in one go instead of found from its
// size category: for the DC differences of luma and chroma, and for each
// run of zeros before an AC value. Indexed by value + LARGEST_VALUE.
struct ValueCodes {
    uint32_t dc[2][VALUES];
    uint32_t ac[2][16][VALUES];
};

const ValueCodes& value_codes()
{
    static const ValueCodes* const table = [] {
        static ValueCodes t;
        const RainbowCodes& codes = rainbow_codes();
        for (int c = 0; c < 2; c++)
            for (int v = -LARGEST_VALUE; v <= LARGEST_VALUE; v++) {
                const int s = value_category(v);
                t.dc[c][v + LARGEST_VALUE] = code_word((c ? codes.dc_uv : codes.dc_y).of[s], v, s);
                for (int run = 0; run < 16; run++)
                    t.ac[c][run][v + LARGEST_VALUE] = code_word((c ? codes.ac_uv : codes.ac_y).of[run * 16 + s], v, s);
            }
        return &t;
    }();
    return *table;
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

// The squared error of a block's AC coefficients when all of them are 0,
// in coefficient units: what each nonzero value then takes off it.
double ac_energy(const float* zigzag)
{
    double sum = 0;
    for (int k = 1; k < 64; k++)
        sum += static_cast<double>(zigzag[k]) * zigzag[k];
    return sum;
}

// One coefficient quantised: rounded half away from zero, clamped to what
// a size category holds.
inline int quantise(float coefficient, float inverse)
{
    const float x = coefficient * inverse;
    int r = static_cast<int>(x + copysignf(0.5f, x));
    r = r > LARGEST_VALUE ? LARGEST_VALUE : r;
    return r < -LARGEST_VALUE ? -LARGEST_VALUE : r;
}

// What quantising a block needs: its coefficients, the working table, and
// the squared error of its AC coefficients all 0.
struct BlockInput {
    const float* zigzag;
    const uint8_t* step;
    const float* step_value;
    const float* inverse;
    double energy;
};

// Quantises one block, writes its DC difference and AC codes, and returns
// its squared error in coefficient units. The AC coefficients quantised
// are those of candidates (bit k: coefficient k), or all when every one
// is; nonzero gets those that are not 0. Where a coarser step follows a
// finer one, only the coefficients not 0 at the finer can be at the coarser,
// so a measure of every factor quantises few beyond the finest.
template <bool every, typename Sink>
__attribute__((always_inline)) inline double
code_block(Sink& w, const BlockInput& in, uint64_t candidates, int& predictor, const uint32_t* dc_words,
           const uint32_t (*ac_words)[VALUES], const HuffmanCodes& ac, uint64_t& nonzero_out)
{
    const float* zigzag = in.zigzag;
    int value[64];
    uint64_t nonzero;
    if constexpr (every) {
        // One straight pass the compiler can keep in vector registers.
        for (int k = 0; k < 64; k++)
            value[k] = quantise(zigzag[k], in.inverse[k]);
        nonzero = nonzero_mask(value) & ~1ull;
    } else {
        value[0] = quantise(zigzag[0], in.inverse[0]);
        nonzero = 0;
        for (uint64_t left = candidates & ~1ull; left; left &= left - 1) {
            const int k = __builtin_ctzll(left);
            value[k] = quantise(zigzag[k], in.inverse[k]);
            nonzero |= static_cast<uint64_t>(value[k] != 0) << k;
        }
    }
    nonzero_out = nonzero;
    // Each AC value not 0 turns the coefficient's error from its square
    // into its distance from the step's multiple, squared.
    const double e0 = zigzag[0] - static_cast<double>(in.step_value[0]) * value[0];
    double error = in.energy + e0 * e0;
    int diff = value[0] - predictor;
    if (diff > LARGEST_VALUE || diff < -LARGEST_VALUE) {
        // Out of reach of one difference: the decoder gets as near as it can.
        diff = diff > 0 ? LARGEST_VALUE : -LARGEST_VALUE;
        const double e1 = zigzag[0] - static_cast<double>(in.step[0] * (predictor + diff));
        error += e1 * e1 - e0 * e0;
    }
    predictor += diff;
    put_word(w, dc_words[diff + LARGEST_VALUE]);
    // The codes go from one value not 0 to the next, runs of zeros between
    // them, without looking at every zero.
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
        put_word(w, ac_words[run][v + LARGEST_VALUE]);
        const double z = zigzag[k];
        const double e = z - static_cast<double>(in.step_value[k]) * v;
        error += e * e - z * z;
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

namespace {

// The strip after the bytes already in out, so that a picture's strips go
// straight into its chunk.
void assemble_into(std::vector<uint8_t>& out, uint8_t type, const uint8_t* tables, const BitWriter& entropy,
                   StripConvention convention)
{
    const size_t table_bytes = tables ? 2 * QUANT_TABLE_BYTES : 0;
    const size_t start = out.size();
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
        size = out.size() - start - STRIP_HEADER_SIZE;
        out.insert(out.end(), STRIP_GUARD_BYTES, 0);
    } else {
        size = 2 + table_bytes + entropy.unstuffed;
    }
    out[start + 2] = static_cast<uint8_t>(size >> 8);
    out[start + 3] = static_cast<uint8_t>(size);
}

}  // namespace

std::vector<uint8_t> strip_assemble(uint8_t type, const uint8_t* tables, const BitWriter& entropy,
                                    StripConvention convention)
{
    std::vector<uint8_t> out;
    out.reserve(strip_stored_size(tables != nullptr, entropy.bytes.size()));
    assemble_into(out, type, tables, entropy, convention);
    return out;
}

void quantiser_set_make(const uint8_t* base_tables, QuantiserSet& set)
{
    for (int i = 0; i < 2 * QUANT_TABLE_BYTES; i++)
        set.base[i] = base_tables[i];
    set.steps_grow = true;
    for (int factor = 0; factor < RESCALE_FACTORS; factor++) {
        uint8_t work[2][64];
        rescale_tables(base_tables, base_tables + QUANT_TABLE_BYTES, static_cast<unsigned>(factor), work[0], work[1]);
        for (int c = 0; c < 2; c++)
            for (int k = 0; k < 64; k++) {
                set.step[factor][c][k] = work[c][ZIGZAG[k]];
                set.inverse[factor][c][k] = 1.0f / static_cast<float>(work[c][ZIGZAG[k]]);
                set.step_value[factor][c][k] = static_cast<float>(work[c][ZIGZAG[k]]);
                if (factor > 0 && set.step[factor][c][k] < set.step[factor - 1][c][k])
                    set.steps_grow = false;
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

// Per block of a strip: bit k, AC value k is not 0 (or may not be).
struct StripMasks {
    uint64_t of[STRIP_MACROBLOCKS][MACROBLOCK_BLOCKS];
};

// Per block of a strip: ac_energy of it.
struct StripEnergy {
    double of[STRIP_MACROBLOCKS][MACROBLOCK_BLOCKS];
};

void strip_energy(const StripCoefficients& c, StripEnergy& energy)
{
    for (int mb = 0; mb < STRIP_MACROBLOCKS; mb++)
        for (int block = 0; block < MACROBLOCK_BLOCKS; block++)
            energy.of[mb][block] = (c.null_macroblocks & (1u << mb)) ? 0 : ac_energy(c.zigzag[mb][block]);
}

// The strip's entropy bits at one factor into w; the squared error of its
// samples. With candidates, only the AC coefficients they mark are
// quantised, the others taken as 0; nonzero gets the values not 0.
template <bool every, typename Sink>
double entropy_bits(const StripCoefficients& c, const QuantiserSet& q, int factor, const StripEnergy& energy,
                    const StripMasks* candidates, StripMasks& nonzero, Sink& w)
{
    const RainbowCodes& codes = rainbow_codes();
    const ValueCodes& words = value_codes();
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
        for (int block = 0; block < MACROBLOCK_BLOCKS; block++) {
            const int table = block < 4 ? 0 : 1;
            const BlockInput in{c.zigzag[mb][block], q.step[factor][table], q.step_value[factor][table],
                                q.inverse[factor][table], energy.of[mb][block]};
            int& predictor = block < 4 ? py : block == 4 ? pu : pv;
            error += code_block<every>(w, in, every ? ~0ull : candidates->of[mb][block], predictor, words.dc[table],
                                       words.ac[table], table ? codes.ac_uv : codes.ac_y, nonzero.of[mb][block]);
        }
        mb++;
    }
    return error * SAMPLE_ERROR_PER_COEFFICIENT_ERROR + c.null_error;
}

}  // namespace

double strip_entropy(const StripCoefficients& c, const QuantiserSet& q, int factor, BitWriter& w)
{
    StripEnergy energy;
    StripMasks nonzero;
    strip_energy(c, energy);
    bit_writer_reset(w);
    const double error = entropy_bits<true>(c, q, factor, energy, nullptr, nonzero, w);
    bit_writer_finish(w);
    return error;
}

double strip_cost(const StripCoefficients& c, const QuantiserSet& q, int factor, bool tables, uint32_t& bytes)
{
    StripEnergy energy;
    StripMasks nonzero;
    strip_energy(c, energy);
    BitTally tally;
    const double error = entropy_bits<true>(c, q, factor, energy, nullptr, nonzero, tally);
    bytes = static_cast<uint32_t>(strip_stored_size(tables, bit_tally_finish(tally)));
    return error;
}

void strip_measure(const StripCoefficients& c, const QuantiserSet& q, bool tables, StripCosts& costs)
{
    strip_measure_factors(c, q, tables, 0, RESCALE_FACTORS - 1, costs);
}

void strip_measure_factors(const StripCoefficients& c, const QuantiserSet& q, bool tables, int first, int last,
                           StripCosts& costs)
{
    StripEnergy energy;
    strip_energy(c, energy);
    // From the finest factor to the coarsest, each quantising only what
    // was not 0 at the one before, where the steps only grow.
    StripMasks masks[2];
    for (int factor = first; factor <= last; factor++) {
        const StripMasks* candidates = factor > first && q.steps_grow ? &masks[(factor - 1) % 2] : nullptr;
        BitTally tally;
        StripMasks& nonzero = masks[factor % 2];
        const double error = candidates ? entropy_bits<false>(c, q, factor, energy, candidates, nonzero, tally)
                                        : entropy_bits<true>(c, q, factor, energy, nullptr, nonzero, tally);
        costs.error[factor] = static_cast<float>(error);
        costs.bytes[factor] = static_cast<uint32_t>(strip_stored_size(tables, bit_tally_finish(tally)));
    }
}

void strip_append(std::vector<uint8_t>& chunk, const StripCoefficients& c, const QuantiserSet& q, int factor,
                  bool tables, BitWriter& scratch)
{
    strip_entropy(c, q, factor, scratch);
    assemble_into(chunk, tables ? STRIP_DCT_TABLES : STRIP_DCT, tables ? q.base : nullptr, scratch,
                  StripConvention::correct);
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
