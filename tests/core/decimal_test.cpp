// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdint.h>

#include "base/decimal.h"

namespace {

struct NumberCase {
    const char* text;
    uint32_t max;
    bool taken;
    uint32_t value;
};

// Limits of every size, small ones below a single digit included: a digit
// larger than the limit passes it as surely as a long number does.
TEST(Decimal, WholeNumbersAreTakenUpToTheirLimitOnly)
{
    const NumberCase cases[] = {
        {"0", 0, true, 0},
        {"1", 0, false, 0},
        {"2", 2, true, 2},
        {"3", 2, false, 0},
        {"7", 5, false, 0},
        {"10", 9, false, 0},
        {"9", 9, true, 9},
        {"99", 99, true, 99},
        {"100", 99, false, 0},
        {"007", 7, true, 7},
        {"4294967295", 0xFFFFFFFFu, true, 0xFFFFFFFFu},
        {"4294967296", 0xFFFFFFFFu, false, 0},
        {"", 9, false, 0},
        {"1a", 9, false, 0},
        {"-1", 9, false, 0},
        {"+1", 9, false, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t value = 12345;
        EXPECT_EQ(read_whole_number(c.text, c.max, &value), c.taken);
        EXPECT_EQ(value, c.taken ? c.value : 12345u);
    }
}

}  // namespace
