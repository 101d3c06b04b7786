// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/frame_coder.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "codec/fine_tables.h"

namespace {

// The trades of the levels between the two ends, in squared sample error a
// byte, spaced evenly on a log scale wide enough for every picture.
constexpr double LEAST_TRADE = 0.05;
constexpr double MOST_TRADE = 5e5;

struct Trades {
    double of[RATE_LEVELS];
    Trades()
    {
        for (int k = 1; k < RATE_LEVELS - 1; k++) {
            const double t = static_cast<double>(k - 1) / (RATE_LEVELS - 3);
            of[k] = MOST_TRADE * pow(LEAST_TRADE / MOST_TRADE, t);
        }
        of[0] = INFINITY;
        of[RATE_LEVELS - 1] = 0;
    }
};

const Trades& trades()
{
    static const Trades t;
    return t;
}

// The factor a strip takes at a level: least error + trade x bytes; the
// two ends least bytes (then error) and least error (then bytes).
int choose_factor(const StripCosts& c, int level)
{
    const double trade = trades().of[level];
    int best = 0;
    for (int f = 1; f < RESCALE_FACTORS; f++) {
        bool better;
        if (level == 0) {
            better = c.bytes[f] < c.bytes[best] || (c.bytes[f] == c.bytes[best] && c.error[f] < c.error[best]);
        } else if (level == RATE_LEVELS - 1) {
            better = c.error[f] < c.error[best] || (c.error[f] == c.error[best] && c.bytes[f] < c.bytes[best]);
        } else {
            const double a = c.error[f] + trade * c.bytes[f], b = c.error[best] + trade * c.bytes[best];
            better = a < b || (a == b && c.bytes[f] < c.bytes[best]);
        }
        if (better)
            best = f;
    }
    return best;
}

void prepare_strip(const FrameCoder& coder, const Picture& p, int strip, FrameScratch& s)
{
    strip_transform(p, strip, s.coefficients);
    if (coder.null_runs)
        strip_mark_null(p, strip, coder.null_y, coder.null_u, coder.null_v, 1, s.coefficients);
}

}  // namespace

int frame_levels(const FrameCoder& coder)
{
    return coder.fixed_scale >= 0 ? 1 : RATE_LEVELS;
}

size_t frame_choice_bytes(const FrameCoder& coder, int strips)
{
    // Two factors a byte, then a byte a level: 1 where the level sends the
    // fine tables.
    return coder.fixed_scale >= 0 ? 0 : static_cast<size_t>(RATE_LEVELS) * ((strips + 1) / 2 + 1);
}

namespace {

// Strip s's factor at level k, two a byte.
int choice_of(const uint8_t* choices, int strips, int level, int strip)
{
    const uint8_t byte = choices[level * ((strips + 1) / 2) + strip / 2];
    return strip % 2 ? byte >> 4 : byte & 15;
}

// The tables a level's chunk sends: the fine ones where its byte after
// the factors says so.
const QuantiserSet& level_tables(const FrameCoder& coder, const uint8_t* choices, int strips, int level)
{
    const bool fine = coder.fixed_scale < 0 && choices[RATE_LEVELS * ((strips + 1) / 2) + level];
    return fine ? fine_quantiser_set() : common_quantiser_set();
}

void set_choice(uint8_t* choices, int strips, int level, int strip, int factor)
{
    uint8_t& byte = choices[level * ((strips + 1) / 2) + strip / 2];
    byte = static_cast<uint8_t>(strip % 2 ? (byte & 0x0F) | (factor << 4) : (byte & 0xF0) | factor);
}

}  // namespace

namespace {

// The factors the fine tables are measured at: factor 0 makes every step
// 1 with either tables, and above 7 the common tables' coarser steps serve
// as well (on bench/quality.sh's photographs no picture took another), so
// the fine tables cost less than half the trials of the common ones.
constexpr int FINE_FIRST_FACTOR = 1, FINE_LAST_FACTOR = 7;

void measure_fine(const StripCoefficients& c, bool tables, StripCosts& costs)
{
    for (int f = 0; f < RESCALE_FACTORS; f++) {
        if (f < FINE_FIRST_FACTOR || f > FINE_LAST_FACTOR) {
            // Never chosen, at any level.
            costs.bytes[f] = UINT32_MAX / 2;
            costs.error[f] = INFINITY;
        }
    }
    strip_measure_factors(c, fine_quantiser_set(), tables, FINE_FIRST_FACTOR, FINE_LAST_FACTOR, costs);
}

// Whether the second of two costs is the lower at a level, by the rule
// choose_factor uses; ties go to the first.
bool second_better(int level, uint32_t bytes_a, double error_a, uint32_t bytes_b, double error_b)
{
    if (level == 0)
        return bytes_b < bytes_a || (bytes_b == bytes_a && error_b < error_a);
    if (level == RATE_LEVELS - 1)
        return error_b < error_a || (error_b == error_a && bytes_b < bytes_a);
    const double trade = trades().of[level];
    const double a = error_a + trade * bytes_a, b = error_b + trade * bytes_b;
    return b < a || (b == a && bytes_b < bytes_a);
}

// Each level's tables (the picture's first strip sends them either way).
// The fine ones where they cost less at the level's trade with more bytes
// than the common ones, or with fewer where the common ones step up by more
// than a fifth from the level before (a budget between the two is met
// closer), and within half a step past the common ones' next level, so
// that the steps a budget is met in grow no coarser. Else the fine level of
// least error in the common ones' bytes or fewer, where it has less error
// than they. Ties keep the common tables, whose chunk is then the same byte
// for byte. A level whose bytes would fall below the one before takes that
// one's choice: the plan needs bytes that never fall at a finer level.
void choose_tables(int levels, int strips, bool fine, const double* error, const uint32_t* fine_bytes,
                   const double* fine_error, const uint8_t* fine_choices, uint32_t* level_bytes, uint8_t* choices)
{
    const int row = (strips + 1) / 2;
    uint8_t* tables = choices + static_cast<size_t>(RATE_LEVELS) * row;
    memset(tables, 0, static_cast<size_t>(levels));
    if (!fine)
        return;
    uint32_t common_bytes[RATE_LEVELS];
    for (int k = 0; k < levels; k++)
        common_bytes[k] = level_bytes[k];
    for (int k = 0; k < levels; k++) {
        uint32_t step_end = common_bytes[k];
        for (int j = k + 1; j < levels && step_end == common_bytes[k]; j++)
            step_end = common_bytes[j];
        int take = -1;
        const uint32_t previous = k > 0 ? level_bytes[k - 1] : common_bytes[k];
        const bool coarse_step = previous < common_bytes[k] && common_bytes[k] - previous > common_bytes[k] / 5;
        const uint32_t below = coarse_step ? previous : common_bytes[k];
        if (fine_bytes[k] > below && fine_bytes[k] <= step_end + (step_end - common_bytes[k]) / 2 &&
            second_better(k, common_bytes[k], error[k], fine_bytes[k], fine_error[k]))
            take = k;
        else
            for (int j = 0; j < levels; j++)
                if (fine_bytes[j] <= common_bytes[k] && fine_error[j] < (take < 0 ? error[k] : fine_error[take]))
                    take = j;
        tables[k] = take >= 0;
        if (take >= 0) {
            level_bytes[k] = fine_bytes[take];
            memcpy(choices + k * row, fine_choices + take * row, row);
        }
        if (k > 0 && level_bytes[k] < level_bytes[k - 1]) {
            tables[k] = tables[k - 1];
            level_bytes[k] = level_bytes[k - 1];
            memcpy(choices + k * row, choices + (k - 1) * row, row);
        }
    }
}

}  // namespace

void frame_measure(const FrameCoder& coder, const Picture& p, FrameScratch& s, uint32_t* level_bytes, uint8_t* choices)
{
    const int levels = frame_levels(coder);
    const int strips = p.height / STRIP_LINES;
    const QuantiserSet& q = common_quantiser_set();
    const bool fine = coder.fixed_scale < 0 && coder.fine_tables;
    const size_t factor_bytes = static_cast<size_t>(levels) * ((strips + 1) / 2);
    s.fine_choices.resize(fine ? factor_bytes : 0);
    uint32_t fine_bytes[RATE_LEVELS] = {};
    double error[RATE_LEVELS] = {}, fine_error[RATE_LEVELS] = {};
    for (int k = 0; k < levels; k++)
        level_bytes[k] = 0;
    for (int strip = 0; strip < strips; strip++) {
        prepare_strip(coder, p, strip, s);
        if (coder.fixed_scale >= 0) {
            uint32_t bytes;
            strip_cost(s.coefficients, q, coder.fixed_scale, strip == 0, bytes);
            level_bytes[0] += bytes;
            continue;
        }
        strip_measure(s.coefficients, q, strip == 0, s.costs);
        for (int k = 0; k < levels; k++) {
            const int factor = choose_factor(s.costs, k);
            set_choice(choices, strips, k, strip, factor);
            level_bytes[k] += s.costs.bytes[factor];
            error[k] += s.costs.error[factor];
        }
        if (!fine)
            continue;
        measure_fine(s.coefficients, strip == 0, s.costs);
        for (int k = 0; k < levels; k++) {
            const int factor = choose_factor(s.costs, k);
            set_choice(s.fine_choices.data(), strips, k, strip, factor);
            fine_bytes[k] += s.costs.bytes[factor];
            fine_error[k] += s.costs.error[factor];
        }
    }
    if (coder.fixed_scale < 0)
        choose_tables(levels, strips, fine, error, fine_bytes, fine_error, s.fine_choices.data(), level_bytes, choices);
    // Levels too big for a frame record stand for the finest that fits.
    for (int k = 1; k < levels; k++)
        if (level_bytes[k] > LARGEST_CHUNK)
            level_bytes[k] = level_bytes[k - 1];
}

namespace {

// Levels too big for a frame record stand for the finest that fits.
void cap_levels(int levels, uint32_t* level_bytes)
{
    for (int k = 1; k < levels; k++)
        if (level_bytes[k] > LARGEST_CHUNK)
            level_bytes[k] = level_bytes[k - 1];
}

// The level frame_measure made this one stand for: the first of its
// bytes, which is one whose chunk has them.
int level_standing(int level, const uint32_t* level_bytes)
{
    while (level > 0 && level_bytes[level - 1] == level_bytes[level])
        level--;
    return level;
}

}  // namespace

const QuantiserSet& kept_frame_tables(const FrameCoder& coder, const OriginalFrame& o)
{
    if (coder.fixed_scale >= 0 || !coder.fine_tables || o.strips.empty() || !o.strips[0].decoded)
        return common_quantiser_set();
    const OriginalStrip& first = o.strips[0];
    const uint8_t* base = first.tables ? o.chunk.data() + first.begin + STRIP_HEADER_SIZE : first.base;
    return memcmp(base, FINE_BASE_TABLES, sizeof first.base) == 0 ? fine_quantiser_set() : common_quantiser_set();
}

void frame_costs(const FrameCoder& coder, const Picture& p, const QuantiserSet& q, FrameScratch& s, StripCosts* costs)
{
    const int strips = p.height / STRIP_LINES;
    for (int strip = 0; strip < strips; strip++) {
        prepare_strip(coder, p, strip, s);
        strip_measure(s.coefficients, q, false, costs[strip]);
    }
}

void frame_levels_kept(const FrameCoder& coder, const StripCosts* costs, int strips, const StripKeeping& keep,
                       const QuantiserSet& q, uint32_t* level_bytes, uint8_t* choices)
{
    const int levels = frame_levels(coder);
    for (int k = 0; k < levels; k++)
        level_bytes[k] = keep.kept_bytes;
    if (coder.fixed_scale < 0)
        for (int k = 0; k < levels; k++)
            choices[RATE_LEVELS * ((strips + 1) / 2) + k] = &q == &fine_quantiser_set();
    if (keep.whole)
        return;
    for (int strip = 0; strip < strips; strip++) {
        if ((keep.kept >> strip) & 1)
            continue;
        const uint32_t tables = (keep.tables >> strip) & 1 ? 2 * QUANT_TABLE_BYTES : 0;
        for (int k = 0; k < levels; k++) {
            const int factor = coder.fixed_scale >= 0 ? coder.fixed_scale : choose_factor(costs[strip], k);
            if (coder.fixed_scale < 0)
                set_choice(choices, strips, k, strip, factor);
            level_bytes[k] += costs[strip].bytes[factor] + tables;
        }
    }
    cap_levels(levels, level_bytes);
}

void frame_encode_kept(const FrameCoder& coder, const Picture& p, int level, const uint32_t* level_bytes,
                       const uint8_t* choices, const StripKeeping& keep, const OriginalFrame& o, FrameScratch& s,
                       std::vector<uint8_t>& chunk)
{
    if (keep.whole) {
        chunk = o.chunk;
        return;
    }
    level = level_standing(level, level_bytes);
    chunk.clear();
    const int strips = p.height / STRIP_LINES;
    const QuantiserSet& q = level_tables(coder, choices, strips, level);
    for (int strip = 0; strip < strips; strip++) {
        if ((keep.kept >> strip) & 1) {
            const OriginalStrip& os = o.strips[strip];
            chunk.insert(chunk.end(), o.chunk.begin() + static_cast<long>(os.begin),
                         o.chunk.begin() + static_cast<long>(os.end));
            continue;
        }
        prepare_strip(coder, p, strip, s);
        const int factor = coder.fixed_scale >= 0 ? coder.fixed_scale : choice_of(choices, strips, level, strip);
        strip_append(chunk, s.coefficients, q, factor, (keep.tables >> strip) & 1, s.bits);
    }
}

void frame_encode(const FrameCoder& coder, const Picture& p, int level, const uint32_t* level_bytes,
                  const uint8_t* choices, FrameScratch& s, std::vector<uint8_t>& chunk)
{
    // The level frame_measure made this one stand for: the first of its
    // bytes, which is one whose chunk has them.
    while (level > 0 && level_bytes[level - 1] == level_bytes[level])
        level--;
    chunk.clear();
    const int strips = p.height / STRIP_LINES;
    const QuantiserSet& q = level_tables(coder, choices, strips, level);
    for (int strip = 0; strip < strips; strip++) {
        prepare_strip(coder, p, strip, s);
        const int factor = coder.fixed_scale >= 0 ? coder.fixed_scale : choice_of(choices, strips, level, strip);
        strip_append(chunk, s.coefficients, q, factor, strip == 0, s.bits);
    }
}
