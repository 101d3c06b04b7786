// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/strip_encoder.h"

#include <math.h>
#include <string.h>

#include "codec/rainbow_tables.h"

// clang-format off
const uint8_t COMMON_BASE_TABLES[128] = {
    // luma
    4, 3, 4, 5, 6, 6, 7, 7, 3, 3, 4, 5, 6, 7, 7, 35, 4, 4, 5, 5, 6, 7, 11, 59, 4, 4, 5, 6, 7, 11, 23, 254,
    5, 5, 6, 7, 11, 35, 67, 254, 5, 5, 6, 7, 27, 55, 254, 254, 6, 6, 7, 11, 59, 75, 254, 254,
    7, 7, 11, 63, 119, 254, 254, 254,
    // chroma
    12, 4, 5, 7, 19, 131, 254, 254, 4, 4, 5, 7, 27, 254, 254, 254, 4, 5, 7, 11, 99, 254, 254, 254,
    5, 6, 7, 19, 131, 254, 254, 254, 7, 7, 11, 99, 254, 254, 254, 254, 7, 11, 67, 254, 254, 254, 254, 254,
    11, 99, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254,
};
// clang-format on

std::vector<uint8_t> strip_assemble(uint8_t type, const uint8_t* tables, const BitWriter& entropy,
                                    StripConvention convention)
{
    std::vector<uint8_t> out;
    out.reserve(4 + 128 + entropy.bytes.size() + 9);
    out.push_back(0xFF);
    out.push_back(type);
    out.push_back(0);
    out.push_back(0);
    if (tables) {
        for (int i = 0; i < 128; i++)
            out.push_back(tables[i]);
    }
    for (uint8_t b : entropy.bytes)
        out.push_back(b);
    const size_t table_bytes = tables ? 128 : 0;
    size_t size;
    if (convention == StripConvention::correct) {
        if (entropy.bytes.size() % 2)
            out.push_back(0);
        out.push_back(0);
        out.push_back(0);
        size = out.size() - 4;
        out.insert(out.end(), 6, 0);
    } else {
        size = 2 + table_bytes + entropy.unstuffed;
    }
    out[2] = static_cast<uint8_t>(size >> 8);
    out[3] = static_cast<uint8_t>(size);
    return out;
}

namespace {

struct Code {
    uint16_t bits = 0;
    uint8_t length = 0;
};

struct CodeTable {
    Code of[256];
};

CodeTable codes_of(const HuffmanList& list)
{
    CodeTable t;
    unsigned code = 0;
    int next = 0;
    for (int length = 1; length <= 16; length++) {
        for (int i = 0; i < list.bits[length - 1]; i++) {
            t.of[list.values[next++]] = {static_cast<uint16_t>(code), static_cast<uint8_t>(length)};
            code++;
        }
        code <<= 1;
    }
    if (list.has_eob)
        t.of[0] = {0x1F, 5};
    return t;
}

int size_category(int v)
{
    int a = v < 0 ? -v : v;
    int s = 0;
    while (a) {
        s++;
        a >>= 1;
    }
    return s;
}

void put_value(BitWriter& w, int v, int s)
{
    if (s == 0)
        return;
    bit_writer_put(w, v >= 0 ? static_cast<uint32_t>(v) : static_cast<uint32_t>(v + (1 << s) - 1), s);
}

void put_code(BitWriter& w, const CodeTable& t, unsigned symbol)
{
    bit_writer_put(w, t.of[symbol].bits, t.of[symbol].length);
}

// The forward transform matching the chip's inverse: a JPEG FDCT / 4.
void forward_dct(const double in[64], double out[64])
{
    static double c[8][8];
    static bool made = false;
    if (!made) {
        const double pi = acos(-1.0);
        for (int u = 0; u < 8; u++)
            for (int x = 0; x < 8; x++)
                c[u][x] = (u == 0 ? sqrt(0.5) : 1.0) * cos((2 * x + 1) * u * pi / 16);
        made = true;
    }
    for (int v = 0; v < 8; v++) {
        for (int u = 0; u < 8; u++) {
            double sum = 0;
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++)
                    sum += in[8 * y + x] * c[u][x] * c[v][y];
            out[8 * v + u] = sum / 16;
        }
    }
}

int clamp_value(long v, int limit)
{
    return static_cast<int>(v < -limit ? -limit : (v > limit ? limit : v));
}

void encode_block(BitWriter& w, const uint8_t* plane, int stride, const uint8_t* q, int& predictor, const CodeTable& dc,
                  const CodeTable& ac)
{
    double samples[64], f[64];
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            samples[8 * y + x] = plane[y * stride + x] - 128.0;
    forward_dct(samples, f);
    int quantised[64];
    for (int k = 0; k < 64; k++)
        quantised[k] = clamp_value(lround(f[k] / q[k]), 511);
    int diff = quantised[0] - predictor;
    if (diff > 511 || diff < -511) {
        diff = clamp_value(diff, 511);
    }
    predictor += diff;
    const int s = size_category(diff);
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
        const int vs = size_category(v);
        put_code(w, ac, static_cast<unsigned>(run * 16 + vs));
        put_value(w, v, vs);
        run = 0;
    }
    if (last < 63)
        put_code(w, ac, RAINBOW_SYMBOL_EOB);
}

}  // namespace

std::vector<uint8_t> encode_picture(const SourcePicture& p, int scale)
{
    static const CodeTable dc_y = codes_of(HUFFMAN_DC_Y), dc_uv = codes_of(HUFFMAN_DC_UV);
    static const CodeTable ac_y = codes_of(HUFFMAN_AC_Y), ac_uv = codes_of(HUFFMAN_AC_UV);
    // The working tables a rescale code makes of the base tables.
    uint8_t qy[64], quv[64];
    for (int i = 0; i < 64; i++) {
        auto clamp = [](int v) { return static_cast<uint8_t>(v < 1 ? 1 : (v > 254 ? 254 : v)); };
        qy[i] = clamp((COMMON_BASE_TABLES[i] * scale) >> 2);
        quv[i] = clamp((COMMON_BASE_TABLES[64 + i] * scale) >> 2);
        if (i == 0)
            quv[0] = clamp(COMMON_BASE_TABLES[64] >> 2);
    }
    std::vector<uint8_t> chunk;
    for (int strip = 0; strip < p.height / 16; strip++) {
        BitWriter w;
        put_code(w, dc_y, static_cast<unsigned>(RAINBOW_SYMBOL_RESCALE + scale));
        int py = 0, pu = 0, pv = 0;
        for (int mb = 0; mb < 16; mb++) {
            const uint8_t* y = p.y.data() + strip * 16 * 256 + mb * 16;
            for (int block = 0; block < 4; block++) {
                encode_block(w, y + (block & 1) * 8 * 256 + (block >> 1) * 8, 256, qy, py, dc_y, ac_y);
            }
            const size_t c = static_cast<size_t>(strip) * 8 * 128 + mb * 8;
            encode_block(w, p.u.data() + c, 128, quv, pu, dc_uv, ac_uv);
            encode_block(w, p.v.data() + c, 128, quv, pv, dc_uv, ac_uv);
        }
        bit_writer_finish(w);
        const std::vector<uint8_t> s = strip_assemble(0xFF, COMMON_BASE_TABLES, w, StripConvention::correct);
        chunk.insert(chunk.end(), s.begin(), s.end());
    }
    return chunk;
}
