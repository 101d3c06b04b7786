// SPDX-License-Identifier: GPL-3.0-or-later
// Frames handed to a few threads: work(i, thread) for every i of a batch,
// started at once and waited for later, so that the caller can read the
// next batch meanwhile. With one thread the work runs in wait().
#pragma once

#include <stddef.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class Workers {
public:
    explicit Workers(unsigned threads) : threads_(threads) {}
    ~Workers() { wait(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    unsigned threads() const { return threads_; }
    void start(size_t count, std::function<void(size_t, unsigned)> work);
    void wait();

private:
    unsigned threads_;
    size_t count_ = 0;
    std::function<void(size_t, unsigned)> work_;
    std::atomic<size_t> next_{0};
    std::vector<std::thread> running_;
    void run(unsigned thread);
};
