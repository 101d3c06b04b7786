// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/strip_encoder.h"

#include <math.h>

#include "codec/fdct.h"
#include "codec/huffman.h"
#include "codec/quantiser.h"
#include "codec/strip_format.h"
#include "codec/value_bits.h"

std::vector<uint8_t> strip_assemble(uint8_t type, const uint8_t* tables, const BitWriter& entropy,
                                    StripConvention convention)
{
    const size_t table_bytes = tables ? 2 * QUANT_TABLE_BYTES : 0;
    std::vector<uint8_t> out;
    out.reserve(STRIP_HEADER_SIZE + table_bytes + entropy.bytes.size() + 1 + STRIP_DUMMY_WORD_BYTES +
                STRIP_GUARD_BYTES);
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

namespace {

void put_value(BitWriter& w, int v, int s)
{
    if (s == 0)
        return;
    bit_writer_put(w, value_bits(v, s), s);
}

void put_code(BitWriter& w, const HuffmanCodes& codes, unsigned symbol)
{
    bit_writer_put(w, codes.of[symbol].bits, codes.of[symbol].length);
}

int clamp_value(long v, int limit)
{
    return static_cast<int>(v < -limit ? -limit : (v > limit ? limit : v));
}

void encode_block(BitWriter& w, const uint8_t* plane, int stride, const uint8_t* q, int& predictor,
                  const HuffmanCodes& dc, const HuffmanCodes& ac)
{
    double samples[64], f[64];
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            samples[8 * y + x] = plane[y * stride + x] - 128.0;
    fdct_block(samples, f);
    int quantised[64];
    for (int k = 0; k < 64; k++)
        quantised[k] = clamp_value(lround(f[k] / q[k]), 511);
    int diff = quantised[0] - predictor;
    if (diff > 511 || diff < -511) {
        diff = clamp_value(diff, 511);
    }
    predictor += diff;
    const int s = value_category(diff);
    put_code(w, dc, static_cast<unsigned>(s));
    put_value(w, diff, s);
    int last = 0;
    for (int k = 1; k < 64; k++)
        if (quantised[ZIGZAG[k]] != 0)
            last = k;
    int run = 0;
    for (int k = 1; k <= last; k++) {
        const int v = quantised[ZIGZAG[k]];
        if (v == 0) {
            run++;
            continue;
        }
        while (run >= 16) {
            put_code(w, ac, RAINBOW_SYMBOL_ZRL);
            run -= 16;
        }
        const int vs = value_category(v);
        put_code(w, ac, static_cast<unsigned>(run * 16 + vs));
        put_value(w, v, vs);
        run = 0;
    }
    if (last < 63)
        put_code(w, ac, RAINBOW_SYMBOL_EOB);
}

}  // namespace

std::vector<uint8_t> encode_picture(const Picture& p, int scale)
{
    const RainbowCodes& codes = rainbow_codes();
    uint8_t qy[64], quv[64];
    rescale_tables(COMMON_BASE_TABLES, COMMON_BASE_TABLES + QUANT_TABLE_BYTES, static_cast<unsigned>(scale), qy, quv);
    std::vector<uint8_t> chunk;
    const int chroma_width = PICTURE_WIDTH / 2;
    for (int strip = 0; strip < p.height / STRIP_LINES; strip++) {
        BitWriter w;
        put_code(w, codes.dc_y, static_cast<unsigned>(RAINBOW_SYMBOL_RESCALE + scale));
        int py = 0, pu = 0, pv = 0;
        for (int mb = 0; mb < STRIP_MACROBLOCKS; mb++) {
            const uint8_t* y = p.y.data() + strip * STRIP_LINES * PICTURE_WIDTH + mb * 16;
            for (int block = 0; block < 4; block++) {
                encode_block(w, y + luma_block_offset(block, PICTURE_WIDTH), PICTURE_WIDTH, qy, py, codes.dc_y,
                             codes.ac_y);
            }
            const size_t c = static_cast<size_t>(strip) * 8 * chroma_width + mb * 8;
            encode_block(w, p.u.data() + c, chroma_width, quv, pu, codes.dc_uv, codes.ac_uv);
            encode_block(w, p.v.data() + c, chroma_width, quv, pv, codes.dc_uv, codes.ac_uv);
        }
        bit_writer_finish(w);
        const std::vector<uint8_t> s =
            strip_assemble(STRIP_DCT_TABLES, COMMON_BASE_TABLES, w, StripConvention::correct);
        chunk.insert(chunk.end(), s.begin(), s.end());
    }
    return chunk;
}
