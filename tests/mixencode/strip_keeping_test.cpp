// SPDX-License-Identifier: GPL-3.0-or-later
// Which unchanged strips keep the original's bytes: a kept strip must see
// the tables it saw in the original, and a strip encoded anew leaves the
// encoder's base tables and a factor of its own, the common ones or the
// fine ones the frame's original loads.
#include <gtest/gtest.h>

#include <string.h>

#include "codec/fine_tables.h"
#include "mixencode/strip_keeping.h"

namespace {

enum Kind { FF, F8_RESCALES, F8_READS_WORKING, PALETTE };

struct Case {
    const char* name;
    std::vector<Kind> strips;
    bool foreign_base;   // the original's base tables are not the encoder's
    uint32_t unchanged;  // bit s
    bool starts_same;
    uint32_t kept, tables;
    bool ends_same;
    bool fine = false;  // the original's base tables, and the frame's, are the fine ones
};

OriginalFrame frame_of(const Case& c)
{
    OriginalFrame f;
    size_t at = 0;
    for (Kind k : c.strips) {
        OriginalStrip s;
        s.begin = at;
        s.end = at += 100;
        s.decoded = true;
        s.tables = k == FF;
        s.reads_base = k == F8_RESCALES || k == F8_READS_WORKING;
        s.reads_working = k == F8_READS_WORKING;
        memcpy(s.base, (c.fine ? fine_quantiser_set() : common_quantiser_set()).base, sizeof s.base);
        if (c.foreign_base)
            s.base[0] ^= 1;
        f.strips.push_back(s);
    }
    return f;
}

const Case CASES[] = {
    {"all kept", {FF, F8_RESCALES, F8_READS_WORKING}, false, 7, true, 7, 0, true},
    {"a rescaling strip after one anew", {FF, F8_RESCALES, F8_RESCALES}, false, 5, true, 5, 0, true},
    {"a strip reading the working tables after one anew",
     {FF, F8_RESCALES, F8_READS_WORKING, FF},
     false,
     13,
     true,
     9,
     0,
     true},
    {"foreign base tables after one anew", {FF, F8_RESCALES, F8_RESCALES}, true, 5, true, 1, 2, false},
    {"an FF strip after one anew", {FF, F8_RESCALES, FF, F8_RESCALES}, true, 13, true, 13, 2, true},
    {"the first strip anew loads the tables", {FF, F8_RESCALES}, false, 2, true, 2, 1, true},
    {"a palette strip carries the state on", {FF, PALETTE, F8_READS_WORKING}, false, 6, true, 2, 1, false},
    {"from the state the last picture left", {F8_READS_WORKING, F8_RESCALES}, false, 3, false, 2, 1, true},
    {"the original fine tables after one anew", {FF, F8_RESCALES, F8_RESCALES}, false, 5, true, 5, 0, true, true},
    {"fine tables where the last picture left common ones",
     {F8_RESCALES, F8_RESCALES},
     false,
     3,
     false,
     2,
     1,
     true,
     true},
};

class StripKeepingCases : public testing::TestWithParam<Case> {};

TEST_P(StripKeepingCases, KeepsWhatDecodesAsItDid)
{
    const Case& c = GetParam();
    const OriginalFrame f = frame_of(c);
    KeepingState state;
    state.same = c.starts_same;
    // Not the same: the strips encoded anew before left the common tables.
    memcpy(state.held, common_quantiser_set().base, sizeof state.held);
    const int strips = static_cast<int>(c.strips.size());
    const QuantiserSet& q = c.fine ? fine_quantiser_set() : common_quantiser_set();
    const StripKeeping k = strips_to_keep(state, f, c.unchanged, strips, q);
    EXPECT_EQ(k.kept, c.kept);
    EXPECT_EQ(k.tables, c.tables);
    EXPECT_EQ(k.whole, c.kept == (1u << strips) - 1);
    EXPECT_EQ(k.kept_bytes, 100u * static_cast<unsigned>(__builtin_popcount(c.kept)));
    EXPECT_EQ(state.same, c.ends_same);
}

INSTANTIATE_TEST_SUITE_P(Frames, StripKeepingCases, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

}  // namespace
