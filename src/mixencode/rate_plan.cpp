// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/rate_plan.h"

#include <stdio.h>

#include <algorithm>

namespace {

struct Planner {
    const std::vector<uint32_t>& bytes;
    int levels;
    const RateLimits& limits;
    size_t frames;

    uint32_t at(size_t frame, int level) const { return bytes[frame * levels + level]; }

    // The most the stream may take up to the end of frame e.
    uint64_t cap(size_t e) const
    {
        uint64_t c = UINT64_MAX;
        if (limits.size_given)
            c = limits.size;
        if (limits.pace && (*limits.pace)[e] < c)
            c = (*limits.pace)[e];
        return c;
    }

    // With `used` bytes before frame s, frames s .. t - 1 at level a and
    // the rest at level b: the last frame whose prefix breaks its cap, or
    // -1 when none does.
    long last_break(size_t s, uint64_t used, int a, size_t t, int b) const
    {
        long last = -1;
        uint64_t sum = used;
        for (size_t e = s; e < frames; e++) {
            sum += at(e, e < t ? a : b);
            if (sum > cap(e))
                last = static_cast<long>(e);
        }
        return last;
    }
};

std::string bytes_text(uint64_t n)
{
    char text[32];
    snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(n));
    return text;
}

// Why even the coarsest encode breaks the prefix limits.
std::string coarsest_prefix_failure(const Planner& p)
{
    uint64_t sum = 0, total = 0;
    for (size_t e = 0; e < p.frames; e++)
        total += p.at(e, 0);
    for (size_t e = 0; e < p.frames; e++) {
        sum += p.at(e, 0);
        if (sum <= p.cap(e))
            continue;
        const bool by_size = p.limits.size_given && p.cap(e) == p.limits.size;
        if (by_size)
            return "the coarsest encode takes " + bytes_text(total) + " bytes, more than the " +
                   bytes_text(p.limits.size) + " allowed";
        return "the coarsest encode takes " + bytes_text(total) + " bytes, and up to the end of frame " +
               bytes_text(e + 1) + " it takes " + bytes_text(sum) + " where the original's pace allows " +
               bytes_text(p.cap(e));
    }
    return std::string();
}

// Coarsens frames until every run of window_frames frames keeps its limit.
bool keep_windows(const Planner& p, std::vector<uint8_t>& level, std::string& why)
{
    const size_t w = p.limits.window_frames;
    uint64_t sum = 0;
    for (size_t e = 0; e < p.frames; e++) {
        sum += p.at(e, level[e]);
        if (e >= w)
            sum -= p.at(e - w, level[e - w]);
        const size_t first = e + 1 >= w ? e + 1 - w : 0;
        while (sum > p.limits.window_bytes) {
            // The finest frame of the run, the latest of equals, one level down.
            size_t pick = e;
            for (size_t j = first; j <= e; j++)
                if (level[j] >= level[pick])
                    pick = j;
            if (level[pick] == 0) {
                uint64_t coarsest = 0;
                for (size_t j = first; j <= e; j++)
                    coarsest += p.at(j, 0);
                why = "at the coarsest, frames " + bytes_text(first + 1) + "-" + bytes_text(e + 1) + " take " +
                      bytes_text(coarsest) + " bytes, more than the " + bytes_text(p.limits.window_bytes) +
                      " allowed for " + bytes_text(w) + " frames";
                return false;
            }
            sum -= p.at(pick, level[pick]) - p.at(pick, level[pick] - 1);
            level[pick]--;
        }
    }
    return true;
}

// After the coarsening, frames go finer again wherever every run they are
// in and every prefix cap leave room, a level at a time, latest frames
// first, until none can: what the coarsening took in steps it gives back.
void refill_windows(const Planner& p, std::vector<uint8_t>& level)
{
    const size_t n = p.frames, w = p.limits.window_frames;
    std::vector<uint64_t> window(n), slack(n);
    bool changed = true;
    for (int sweep = 0; sweep < p.levels && changed; sweep++) {
        changed = false;
        uint64_t sum = 0, prefix = 0;
        for (size_t e = 0; e < n; e++) {
            sum += p.at(e, level[e]);
            if (e >= w)
                sum -= p.at(e - w, level[e - w]);
            window[e] = sum;
            prefix += p.at(e, level[e]);
            slack[e] = p.cap(e) - prefix;
        }
        uint64_t least_slack = UINT64_MAX;  // over the frames after f
        for (size_t f = n; f-- > 0;) {
            least_slack = std::min(least_slack, slack[f]);
            if (level[f] + 1 >= p.levels)
                continue;
            const uint64_t more = p.at(f, level[f] + 1) - p.at(f, level[f]);
            bool fits = more <= least_slack;
            for (size_t e = f; fits && e < n && e < f + w; e++)
                fits = window[e] + more <= p.limits.window_bytes;
            if (!fits)
                continue;
            level[f]++;
            changed = true;
            least_slack -= more;
            for (size_t e = f; e < n && e < f + w; e++)
                window[e] += more;
        }
    }
}

}  // namespace

RatePlan rate_plan(const std::vector<uint32_t>& record_bytes, int levels, const RateLimits& limits)
{
    RatePlan plan;
    Planner p{record_bytes, levels, limits, record_bytes.size() / static_cast<size_t>(levels)};
    plan.level.assign(p.frames, 0);
    if (p.last_break(0, 0, 0, p.frames, 0) >= 0) {
        plan.why = coarsest_prefix_failure(p);
        return plan;
    }
    size_t s = 0;
    uint64_t used = 0;
    while (s < p.frames) {
        // The finest level that keeps every cap from s on.
        int lo = 0, hi = levels - 1;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (p.last_break(s, used, mid, p.frames, mid) < 0)
                lo = mid;
            else
                hi = mid - 1;
        }
        const int k = lo;
        size_t end = p.frames;  // frames s .. end - 1 are settled now
        size_t t = p.frames;    // from t on, level k + 1
        if (k < levels - 1) {
            end = static_cast<size_t>(p.last_break(s, used, k + 1, p.frames, k + 1)) + 1;
            // As many frames before end as the caps allow go one level finer.
            size_t a = s + 1, b = end;
            while (a < b) {
                const size_t mid = (a + b) / 2;
                if (p.last_break(s, used, k, mid, k + 1) < 0)
                    b = mid;
                else
                    a = mid + 1;
            }
            t = a;
        }
        for (size_t f = s; f < end; f++) {
            plan.level[f] = static_cast<uint8_t>(f < t ? k : k + 1);
            used += p.at(f, plan.level[f]);
        }
        s = end;
    }
    if (limits.window_given) {
        if (!keep_windows(p, plan.level, plan.why))
            return plan;
        refill_windows(p, plan.level);
    }
    plan.total = 0;
    for (size_t f = 0; f < p.frames; f++)
        plan.total += p.at(f, plan.level[f]);
    plan.ok = true;
    return plan;
}

std::vector<uint64_t> plan_stream_ends(const std::vector<uint32_t>& record_bytes, int levels,
                                       const std::vector<uint8_t>& level)
{
    std::vector<uint64_t> ends(level.size());
    uint64_t sum = 0;
    for (size_t f = 0; f < level.size(); f++) {
        sum += record_bytes[f * levels + level[f]];
        ends[f] = sum;
    }
    return ends;
}
