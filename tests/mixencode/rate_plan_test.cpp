// SPDX-License-Identifier: GPL-3.0-or-later
// The plan against limits on made-up measurements: movies that go from
// still to busy, every limit kept at every frame, a binding one used to at
// least 97%, and a refusal that says what the coarsest encode needs.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mixencode/rate_plan.h"

namespace {

constexpr int LEVELS = 64;

// Frame f's record at level k: still frames cheap, busy ones dear, each
// level a few per cent more than the one before.
std::vector<uint32_t> still_to_busy(size_t frames)
{
    std::vector<uint32_t> bytes(frames * LEVELS);
    for (size_t f = 0; f < frames; f++) {
        const double busy = f < frames / 2 ? 0.1 : 1.0 + static_cast<double>(f % 7) / 7;
        for (int k = 0; k < LEVELS; k++)
            bytes[f * LEVELS + k] = static_cast<uint32_t>(300 + 2000 * busy * pow(1.04, k));
    }
    return bytes;
}

// An original's pace: the same bytes every frame.
std::vector<uint64_t> even_pace(size_t frames, uint64_t per_frame)
{
    std::vector<uint64_t> ends(frames);
    for (size_t f = 0; f < frames; f++)
        ends[f] = (f + 1) * per_frame;
    return ends;
}

uint64_t largest_window(const std::vector<uint32_t>& bytes, const std::vector<uint8_t>& level, size_t w)
{
    uint64_t best = 0;
    for (size_t e = 0; e < level.size(); e++) {
        uint64_t sum = 0;
        for (size_t j = e + 1 >= w ? e + 1 - w : 0; j <= e; j++)
            sum += bytes[j * LEVELS + level[j]];
        best = std::max(best, sum);
    }
    return best;
}

struct PlanCase {
    const char* name;
    uint64_t size;    // 0: none
    uint64_t pace;    // bytes a frame of the pace, 0: none
    uint64_t window;  // bytes of any 30 frames, 0: none
};

void PrintTo(const PlanCase& c, std::ostream* os)
{
    *os << c.name;
}

class Plans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Plans, KeepEveryLimitAndUseTheBindingOne)
{
    const PlanCase& c = GetParam();
    const size_t frames = 300;
    const std::vector<uint32_t> bytes = still_to_busy(frames);
    const std::vector<uint64_t> pace = even_pace(frames, c.pace);
    RateLimits limits;
    limits.size_given = c.size != 0;
    limits.size = c.size;
    limits.pace = c.pace ? &pace : nullptr;
    limits.window_given = c.window != 0;
    limits.window_bytes = c.window;
    limits.window_frames = 30;
    const RatePlan plan = rate_plan(bytes, LEVELS, limits);
    ASSERT_TRUE(plan.ok) << plan.why;
    const std::vector<uint64_t> ends = plan_stream_ends(bytes, LEVELS, plan.level);
    EXPECT_EQ(ends.back(), plan.total);
    for (size_t f = 0; f < frames; f++) {
        if (c.pace) {
            ASSERT_LE(ends[f], pace[f]) << "frame " << f;
        }
        if (c.size) {
            ASSERT_LE(ends[f], c.size) << "frame " << f;
        }
    }
    if (c.window) {
        const uint64_t w = largest_window(bytes, plan.level, 30);
        EXPECT_LE(w, c.window);
        EXPECT_GE(w, c.window * 97 / 100);
    } else {
        const uint64_t binding = c.size && (!c.pace || c.size < pace.back()) ? c.size : pace.back();
        EXPECT_GE(plan.total, binding * 97 / 100) << plan.total << " of " << binding;
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, Plans,
                         ::testing::Values(PlanCase{"size", 900000, 0, 0}, PlanCase{"pace", 0, 3500, 0},
                                           PlanCase{"pace_and_tighter_size", 800000, 3500, 0},
                                           PlanCase{"window", 0, 0, 120000}, PlanCase{"all", 1000000, 4000, 110000}),
                         [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

TEST(Plan, TheLevelsOnlyGetFinerUnderPrefixLimits)
{
    const std::vector<uint32_t> bytes = still_to_busy(200);
    const std::vector<uint64_t> pace = even_pace(200, 3000);
    RateLimits limits;
    limits.pace = &pace;
    const RatePlan plan = rate_plan(bytes, LEVELS, limits);
    ASSERT_TRUE(plan.ok) << plan.why;
    for (size_t f = 1; f < plan.level.size(); f++)
        EXPECT_GE(plan.level[f], plan.level[f - 1]) << "frame " << f;
}

TEST(Plan, NothingFitsIsRefusedWithWhatTheCoarsestNeeds)
{
    const std::vector<uint32_t> bytes = still_to_busy(100);
    uint64_t coarsest = 0;
    for (size_t f = 0; f < 100; f++)
        coarsest += bytes[f * LEVELS];
    RateLimits limits;
    limits.size_given = true;
    limits.size = coarsest - 1;
    RatePlan plan = rate_plan(bytes, LEVELS, limits);
    EXPECT_FALSE(plan.ok);
    EXPECT_NE(plan.why.find("takes " + std::to_string(coarsest) + " bytes"), std::string::npos) << plan.why;
    limits.size = coarsest;
    plan = rate_plan(bytes, LEVELS, limits);
    ASSERT_TRUE(plan.ok) << plan.why;
    EXPECT_EQ(plan.total, coarsest);
}

TEST(Plan, APaceTooTightForTheCoarsestNamesTheFrame)
{
    const std::vector<uint32_t> bytes = still_to_busy(100);
    const std::vector<uint64_t> pace = even_pace(100, 320);
    RateLimits limits;
    limits.pace = &pace;
    const RatePlan plan = rate_plan(bytes, LEVELS, limits);
    EXPECT_FALSE(plan.ok);
    EXPECT_NE(plan.why.find("up to the end of frame"), std::string::npos) << plan.why;
}

TEST(Plan, WithoutLimitsEveryFrameTakesTheFinestLevel)
{
    const std::vector<uint32_t> bytes = still_to_busy(50);
    const RatePlan plan = rate_plan(bytes, LEVELS, RateLimits());
    ASSERT_TRUE(plan.ok);
    for (uint8_t l : plan.level)
        EXPECT_EQ(l, LEVELS - 1);
}

}  // namespace
