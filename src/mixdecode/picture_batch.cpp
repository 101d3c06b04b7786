// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixdecode/picture_batch.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

void decode_pictures(RainbowState& state, std::vector<PictureJob>& jobs, size_t count, unsigned threads)
{
    if (count == 0)
        return;
    // Runs of pictures that depend on each other: each begins with the
    // batch's first picture or with one that loads the tables.
    std::vector<size_t> starts;
    for (size_t i = 0; i < count; i++) {
        if (i == 0 || frame_loads_tables(jobs[i].chunk.data(), jobs[i].size))
            starts.push_back(i);
    }
    std::vector<RainbowState> ends(starts.size(), state);
    const auto run = [&](size_t r) {
        const size_t end = r + 1 < starts.size() ? starts[r + 1] : count;
        for (size_t i = starts[r]; i < end; i++)
            jobs[i].result = decode_frame(ends[r], jobs[i].chunk.data(), jobs[i].size, jobs[i].picture);
    };
    const size_t helpers = std::min<size_t>(threads, starts.size()) - 1;
    std::atomic<size_t> next{0};
    const auto work = [&]() {
        for (size_t r = next++; r < starts.size(); r = next++)
            run(r);
    };
    std::vector<std::thread> running;
    try {
        for (size_t t = 0; t < helpers; t++)
            running.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: this one takes the runs left.
    }
    work();
    for (std::thread& t : running)
        t.join();
    state = ends.back();
}
