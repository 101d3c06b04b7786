// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/strip_decoder.h"

#include <stddef.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "base/bit_reader.h"
#include "codec/huffman.h"
#include "codec/idct.h"
#include "codec/quantiser.h"
#include "codec/value_bits.h"

namespace {

// A strip that does not decode shows as mid-grey.
constexpr uint8_t GREY = 128;

int header_size_field(const uint8_t* header)
{
    // Big-endian, and taken as signed by the chip's readers.
    return static_cast<int16_t>(static_cast<uint16_t>((header[2] << 8) | header[3]));
}

__attribute__((format(printf, 1, 2))) std::string printed(const char* format, ...)
{
    char text[240];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

inline unsigned decode_symbol(BitReader& r, const HuffmanTable& table)
{
    const unsigned peek = bit_reader_peek(r, HUFFMAN_PEEK_BITS);
    // Every table is complete, so every pattern has a code.
    bit_reader_skip(r, table.length[peek]);
    return table.symbol[peek];
}

// The value bits after size category s.
inline int extend(BitReader& r, unsigned s)
{
    if (s == 0)
        return 0;
    return value_of_bits(static_cast<int>(bit_reader_take(r, static_cast<int>(s))), s);
}

inline int16_t wrap16(int value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

// A luma DC symbol; rescale codes before it take effect on the way.
unsigned luma_dc_symbol(RainbowState& s, BitReader& r, const RainbowHuffman& h, bool& rescaled)
{
    for (;;) {
        const unsigned symbol = decode_symbol(r, h.dc_y);
        if (symbol < RAINBOW_SYMBOL_RESCALE)
            return symbol;
        rescale_tables(s.base_y, s.base_uv, symbol - RAINBOW_SYMBOL_RESCALE, s.work_y, s.work_uv);
        rescaled = true;
    }
}

// An AC code and its value bits, found by one look-up of the next
// FAST_AC_BITS bits where both fit in them: the zigzag positions to move
// on before the value (its run; 64 for the end of the block, which takes
// every position left) and the value.
enum { FAST_AC_BITS = 10 };

struct FastAc {
    int16_t value;
    uint8_t run;
    uint8_t bits;  // code and value bits together; 0: not in the look-up
};

struct FastAcTable {
    FastAc of[1 << FAST_AC_BITS];
};

FastAcTable fast_ac_table(const HuffmanTable& table)
{
    FastAcTable fast;
    for (unsigned pattern = 0; pattern < (1u << FAST_AC_BITS); pattern++) {
        const unsigned peek = pattern << (HUFFMAN_PEEK_BITS - FAST_AC_BITS);
        const unsigned symbol = table.symbol[peek];
        const unsigned code_bits = table.length[peek];
        const unsigned size = symbol & 15;
        FastAc entry = {0, 0, 0};
        if (symbol == RAINBOW_SYMBOL_EOB && code_bits <= FAST_AC_BITS) {
            entry = {0, 64, static_cast<uint8_t>(code_bits)};
        } else if (symbol != RAINBOW_SYMBOL_ZRL && code_bits + size <= FAST_AC_BITS) {
            const unsigned value_bits = (pattern >> (FAST_AC_BITS - code_bits - size)) & ((1u << size) - 1);
            const int value = size == 0 ? 0 : value_of_bits(static_cast<int>(value_bits), size);
            entry = {static_cast<int16_t>(value), static_cast<uint8_t>(symbol >> 4),
                     static_cast<uint8_t>(code_bits + size)};
        }
        fast.of[pattern] = entry;
    }
    return fast;
}

struct FastAcTables {
    FastAcTable y, uv;
};

const FastAcTables& fast_ac_tables()
{
    static const FastAcTables tables = {fast_ac_table(rainbow_huffman().ac_y), fast_ac_table(rainbow_huffman().ac_uv)};
    return tables;
}

// The most bits one AC code takes with its value bits (12 + 9), so that
// one fill before each code serves both.
enum { AC_CODE_AND_VALUE_BITS = 24 };

inline uint32_t peek_filled(const BitReader& r, int n)
{
    return static_cast<uint32_t>((r.buffer >> (r.count - n)) & ((uint64_t{1} << n) - 1));
}

// One 8x8 block: DC difference of size category dc_size, then its AC codes.
// c holds 64 zeros, and holds them again on return.
void decode_block(BitReader& r, unsigned dc_size, int& predictor, const uint8_t* q, const HuffmanTable& ac,
                  const FastAcTable& fast, int16_t* c, uint8_t* out, int stride)
{
    predictor += extend(r, dc_size);
    c[0] = wrap16(q[0] * predictor);
    uint64_t nonzero = c[0] != 0;
    int k = 1;
    while (k <= 63) {
        if (r.count < AC_CODE_AND_VALUE_BITS)
            bit_reader_fill(r);
        const FastAc hit = fast.of[peek_filled(r, FAST_AC_BITS)];
        int value;
        if (hit.bits != 0) {
            r.count -= hit.bits;
            k += hit.run;
            value = hit.value;
        } else {
            const unsigned peek = peek_filled(r, HUFFMAN_PEEK_BITS);
            const unsigned symbol = ac.symbol[peek];
            r.count -= ac.length[peek];
            if (symbol == RAINBOW_SYMBOL_EOB)
                break;
            if (symbol == RAINBOW_SYMBOL_ZRL) {
                k += 16;
                continue;
            }
            k += symbol >> 4;
            const unsigned size = symbol & 15;
            value = 0;
            if (size != 0) {
                value = value_of_bits(static_cast<int>(peek_filled(r, static_cast<int>(size))), size);
                r.count -= static_cast<int>(size);
            }
        }
        if (k <= 63) {
            const int at = ZIGZAG[k];
            c[at] = wrap16(q[at] * value);
            nonzero |= static_cast<uint64_t>(c[at] != 0) << at;
        }
        k++;
    }
    idct_block(c, nonzero, out, stride);
    // Only the values the mask names may be other than 0.
    for (uint64_t left = nonzero; left != 0; left &= left - 1)
        c[__builtin_ctzll(left)] = 0;
}

void fill_null_macroblock(const RainbowState& s, Picture& p, int strip, int mb)
{
    uint8_t* y = p.y.data() + static_cast<size_t>(strip) * STRIP_LINES * PICTURE_WIDTH + mb * 16;
    for (int line = 0; line < 16; line++)
        memset(y + line * PICTURE_WIDTH, s.null_y, 16);
    const size_t chroma = static_cast<size_t>(strip) * 8 * (PICTURE_WIDTH / 2) + mb * 8;
    for (int line = 0; line < 8; line++) {
        memset(p.u.data() + chroma + line * (PICTURE_WIDTH / 2), s.null_u, 8);
        memset(p.v.data() + chroma + line * (PICTURE_WIDTH / 2), s.null_v, 8);
    }
}

// True when a block was dequantised before the strip's first rescale code,
// by working tables an earlier strip may have left.
bool decode_macroblocks(RainbowState& s, BitReader& r, Picture& p, int strip)
{
    bool rescaled = false, before_rescale = false;
    const RainbowHuffman& h = rainbow_huffman();
    const FastAcTables& fast = fast_ac_tables();
    int16_t coefficients[64] = {};
    int pred_y = 0, pred_u = 0, pred_v = 0;
    uint8_t* luma = p.y.data() + static_cast<size_t>(strip) * STRIP_LINES * PICTURE_WIDTH;
    const size_t chroma = static_cast<size_t>(strip) * 8 * (PICTURE_WIDTH / 2);
    int mb = 0;
    while (mb < STRIP_MACROBLOCKS) {
        unsigned symbol = luma_dc_symbol(s, r, h, rescaled);
        if (symbol == RAINBOW_SYMBOL_NULL_RUN) {
            // An AC-Y code: its run nibble counts the null macroblocks, its
            // value bits mean nothing.
            const unsigned run = decode_symbol(r, h.ac_y);
            extend(r, run & 15);
            int n = static_cast<int>(run >> 4) + 1;
            if (n > STRIP_MACROBLOCKS - mb)
                n = STRIP_MACROBLOCKS - mb;
            for (int i = 0; i < n; i++)
                fill_null_macroblock(s, p, strip, mb + i);
            mb += n;
            pred_y = pred_u = pred_v = 0;
            continue;
        }
        for (int block = 0; block < 4; block++) {
            if (block > 0)
                symbol = luma_dc_symbol(s, r, h, rescaled);
            before_rescale |= !rescaled;
            // A null run inside a macroblock is taken as no difference.
            if (symbol == RAINBOW_SYMBOL_NULL_RUN)
                symbol = 0;
            uint8_t* out = luma + mb * 16 + luma_block_offset(block, PICTURE_WIDTH);
            decode_block(r, symbol, pred_y, s.work_y, h.ac_y, fast.y, coefficients, out, PICTURE_WIDTH);
        }
        before_rescale |= !rescaled;
        const size_t at = chroma + mb * 8;
        decode_block(r, decode_symbol(r, h.dc_uv), pred_u, s.work_uv, h.ac_uv, fast.uv, coefficients, p.u.data() + at,
                     PICTURE_WIDTH / 2);
        decode_block(r, decode_symbol(r, h.dc_uv), pred_v, s.work_uv, h.ac_uv, fast.uv, coefficients, p.v.data() + at,
                     PICTURE_WIDTH / 2);
        mb++;
    }
    return before_rescale;
}

StripResult decode_dct_strip(RainbowState& s, const uint8_t* chunk, size_t size, size_t start, Picture& p, int strip)
{
    StripResult result;
    size_t at = start + STRIP_HEADER_SIZE;
    const bool tables = chunk[start + 1] == STRIP_DCT_TABLES;
    result.reads_base_tables = !tables;
    if (tables) {
        if (size - at < 2 * QUANT_TABLE_BYTES) {
            result.ok = false;
            result.why = "its quantiser tables are cut short by the end of the chunk";
            result.next = size;
            return result;
        }
        memcpy(s.base_y, chunk + at, QUANT_TABLE_BYTES);
        memcpy(s.base_uv, chunk + at + QUANT_TABLE_BYTES, QUANT_TABLE_BYTES);
        memcpy(s.work_y, s.base_y, QUANT_TABLE_BYTES);
        memcpy(s.work_uv, s.base_uv, QUANT_TABLE_BYTES);
        at += 2 * QUANT_TABLE_BYTES;
    }
    BitReader r;
    bit_reader_start(r, chunk, size, at, true);
    result.reads_working_tables = decode_macroblocks(s, r, p, strip) && !tables;
    const size_t consumed = bit_reader_consumed(r);
    if (consumed > size) {
        result.ok = false;
        result.why = printed("its data runs %zu byte(s) past the end of the chunk", consumed - size);
        result.next = at;
    } else if (r.bad_stuffing && r.bad_stuffing_at < consumed) {
        // Only bytes the strip used count; the look-ahead may see the next header.
        result.ok = false;
        result.why = printed("byte FF at %zu is followed by %02X, not the stuffing byte 00", r.bad_stuffing_at - 1,
                             static_cast<unsigned>(chunk[r.bad_stuffing_at]));
        result.next = at;
    } else {
        result.next = consumed;
    }
    return result;
}

// Run-length palette strips: bytes of colour index and run, counted by the
// size field in stored bytes (stuffing included).
StripResult decode_palette_strip(const uint8_t* chunk, size_t size, size_t start, Picture& p, int strip)
{
    StripResult result;
    result.palette = true;
    const int run_bits = 4 - (chunk[start + 1] - STRIP_PALETTE_4);
    const int index_bits = 8 - run_bits;
    long budget = header_size_field(chunk + start) - 2;
    size_t at = start + STRIP_HEADER_SIZE;
    uint8_t* y = p.y.data() + static_cast<size_t>(strip) * STRIP_LINES * PICTURE_WIDTH;
    const int pixels = PICTURE_WIDTH * STRIP_LINES;
    memset(y, 0, pixels);
    int pixel = 0;
    auto next_byte = [&](unsigned& byte) {
        if (at >= size)
            return false;
        byte = chunk[at++];
        budget--;
        if (byte == 0xFF) {
            at++;
            budget--;
        }
        return true;
    };
    while (budget > 0) {
        unsigned b, run;
        if (!next_byte(b))
            break;
        run = b & ((1u << run_bits) - 1);
        if (run == 0) {
            unsigned c;
            if (!next_byte(c))
                break;
            run = c + 1;
        }
        // Indices as grey levels spread over the whole range.
        const uint8_t grey = static_cast<uint8_t>((b >> run_bits) * 255 / ((1u << index_bits) - 1));
        const int n = pixel + static_cast<int>(run) > pixels ? pixels - pixel : static_cast<int>(run);
        memset(y + pixel, grey, n);
        pixel += n;
    }
    if (at > size || budget > 0) {
        result.ok = false;
        result.why = "its run-length data runs past the end of the chunk";
        result.next = size;
        return result;
    }
    const size_t chroma = static_cast<size_t>(strip) * 8 * (PICTURE_WIDTH / 2);
    memset(p.u.data() + chroma, 128, pixels / 4);
    memset(p.v.data() + chroma, 128, pixels / 4);
    result.next = at;
    return result;
}

}  // namespace

size_t find_strip_header(const uint8_t* chunk, size_t size, size_t from)
{
    size_t i = from;
    while (i + 1 < size) {
        if (chunk[i] != STRIP_MARKER) {
            i++;
            continue;
        }
        const unsigned type = chunk[i + 1];
        if (!strip_type_known(type)) {
            i += 2;  // FF and the byte after it (a stuffed FF 00 pair)
            continue;
        }
        if (i + STRIP_HEADER_SIZE > size)
            return i;  // cut short: decode_strip says so
        if (header_size_field(chunk + i) - 2 <= 0) {
            // No data: passed over, with the tables of an FF strip.
            i += STRIP_HEADER_SIZE + (type == STRIP_DCT_TABLES ? 2 * QUANT_TABLE_BYTES : 0);
            continue;
        }
        return i;
    }
    return size;
}

StripResult decode_strip(RainbowState& state, const uint8_t* chunk, size_t size, size_t start, Picture& picture,
                         int strip)
{
    StripResult result;
    if (start + STRIP_HEADER_SIZE > size) {
        result.ok = false;
        result.why = "its header is cut short by the end of the chunk";
        result.next = size;
    } else if (chunk[start + 1] >= STRIP_PALETTE_4 && chunk[start + 1] <= STRIP_PALETTE_1) {
        result = decode_palette_strip(chunk, size, start, picture, strip);
    } else {
        result = decode_dct_strip(state, chunk, size, start, picture, strip);
    }
    if (!result.ok)
        picture_fill_strip(picture, strip, GREY, GREY, GREY);
    return result;
}

bool frame_loads_tables(const uint8_t* chunk, size_t size)
{
    // As decode_frame finds the first strip and decode_dct_strip loads it.
    const size_t header = find_strip_header(chunk, size, 0);
    return header + STRIP_HEADER_SIZE <= size && chunk[header + 1] == STRIP_DCT_TABLES &&
           size - (header + STRIP_HEADER_SIZE) >= 2 * QUANT_TABLE_BYTES;
}

FrameResult decode_frame(RainbowState& state, const uint8_t* chunk, size_t size, Picture& picture)
{
    FrameResult frame;
    const int expected = picture.height / STRIP_LINES;
    size_t position = 0;
    for (int strip = 0; strip < expected; strip++) {
        const size_t header = find_strip_header(chunk, size, position);
        if (header >= size) {
            for (int missing = strip; missing < expected; missing++) {
                picture_fill_strip(picture, missing, GREY, GREY, GREY);
            }
            frame.damaged_strips += expected - strip;
            if (frame.why.empty()) {
                frame.why =
                    printed("%d of its %d strips found: no strip header after byte %zu", strip, expected, position);
            }
            return frame;
        }
        const StripResult result = decode_strip(state, chunk, size, header, picture, strip);
        frame.strips_found++;
        frame.palette |= result.palette && result.ok;
        if (!result.ok) {
            frame.damaged_strips++;
            if (frame.why.empty())
                frame.why = printed("strip %d (byte %zu): %s", strip + 1, header, result.why.c_str());
        }
        position = result.next;
    }
    const size_t another = find_strip_header(chunk, size, position);
    if (another < size) {
        frame.extra_strips = true;
        if (frame.why.empty()) {
            frame.why =
                printed("more strips than the movie's %d (another strip header at byte %zu); the rest is not shown",
                        expected, another);
        }
    }
    return frame;
}
