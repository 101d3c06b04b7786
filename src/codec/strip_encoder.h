// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures into RAINBOW strips, in the correct size convention: header,
// the quantiser tables for an FF strip, a rescale code, the entropy data of
// 16 macroblocks (or null runs for those marked null), an alignment byte
// when needed, the dummy word and six guard bytes. Strips are independent
// of each other (the rescale code and the DC predictors start afresh), so a
// strip's bytes and error at each scale can be measured once and added up.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "codec/bit_writer.h"
#include "codec/picture.h"

enum class StripConvention { correct, legacy };

enum {
    RESCALE_FACTORS = 16,   // 0 finest .. 15 coarsest
    MACROBLOCK_BLOCKS = 6,  // four luma, U, V
};

// type FF or F8; tables: 128 bytes for FF (luma, then chroma), else null.
std::vector<uint8_t> strip_assemble(uint8_t type, const uint8_t* tables, const BitWriter& entropy,
                                    StripConvention convention);

// The bytes a strip takes in the correct convention, guard bytes included,
// for entropy_bytes stored entropy bytes (stuffing included).
size_t strip_stored_size(bool tables, size_t entropy_bytes);

// The working tables of every rescale factor for one pair of base tables,
// in zigzag order, with their reciprocals for quantising.
struct QuantiserSet {
    uint8_t base[128];  // as an FF strip sends them: luma, then chroma
    uint8_t step[RESCALE_FACTORS][2][64];
    float inverse[RESCALE_FACTORS][2][64];
    float step_value[RESCALE_FACTORS][2][64];  // step as a float, for the error
    bool steps_grow = false;                   // no step smaller at a factor than at the one before
};

void quantiser_set_make(const uint8_t* base_tables, QuantiserSet& set);

// One strip's transform: every block's coefficients in zigzag order, and the
// macroblocks to be sent as null runs with the squared error that costs.
struct StripCoefficients {
    float zigzag[STRIP_MACROBLOCKS][MACROBLOCK_BLOCKS][64];
    uint16_t null_macroblocks = 0;  // bit m: macroblock m is a null run
    double null_error = 0;          // squared error of those, in samples
};

void strip_transform(const Picture& picture, int strip, StripCoefficients& out);

// Marks the macroblocks whose every sample lies within tolerance of the
// null colour; a null run shows them in that colour at a fraction of the
// bytes.
void strip_mark_null(const Picture& picture, int strip, uint8_t y, uint8_t u, uint8_t v, int tolerance,
                     StripCoefficients& out);

// The strip's entropy data at one rescale factor into w (reset first), its
// last byte filled. Returns the squared error of the strip's samples as the
// chip decodes them, before rounding.
double strip_entropy(const StripCoefficients& c, const QuantiserSet& q, int factor, BitWriter& w);

// The bytes the whole strip takes at one factor (strip_append's), counted
// without storing them, and its squared error as strip_entropy gives it.
double strip_cost(const StripCoefficients& c, const QuantiserSet& q, int factor, bool tables, uint32_t& bytes);

// Bytes and squared error of a strip at every rescale factor.
struct StripCosts {
    uint32_t bytes[RESCALE_FACTORS];
    float error[RESCALE_FACTORS];
};

// strip_cost at each factor.
void strip_measure(const StripCoefficients& c, const QuantiserSet& q, bool tables, StripCosts& costs);
// strip_cost at the factors first to last; the others are left as they are.
void strip_measure_factors(const StripCoefficients& c, const QuantiserSet& q, bool tables, int first, int last,
                           StripCosts& costs);

// The whole strip at a rescale factor appended to chunk: type FF with the
// set's base tables when tables, else F8.
void strip_append(std::vector<uint8_t>& chunk, const StripCoefficients& c, const QuantiserSet& q, int factor,
                  bool tables, BitWriter& scratch);

// The quantiser set of the common encoder's base tables, made once.
const QuantiserSet& common_quantiser_set();

// One picture as strips at one rescale factor each (factors[strip]): the
// first strip loads the common base tables (FF), the others keep them (F8).
// The picture's video chunk.
std::vector<uint8_t> encode_picture_scaled(const Picture& picture, const uint8_t* factors);

// The test encoder's pictures: every strip an FF strip at the same factor.
std::vector<uint8_t> encode_picture(const Picture& picture, int scale);
