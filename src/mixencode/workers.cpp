// SPDX-License-Identifier: GPL-3.0-or-later
#include "mixencode/workers.h"

void Workers::run(unsigned thread)
{
    for (size_t i = next_++; i < count_; i = next_++)
        work_(i, thread);
}

void Workers::start(size_t count, std::function<void(size_t, unsigned)> work)
{
    wait();
    count_ = count;
    work_ = std::move(work);
    next_ = 0;
    if (threads_ > 1) {
        for (unsigned t = 0; t < threads_; t++)
            running_.emplace_back(&Workers::run, this, t);
    }
}

void Workers::wait()
{
    if (threads_ > 1) {
        for (std::thread& t : running_)
            t.join();
        running_.clear();
    } else if (work_) {
        run(0);
    }
    work_ = nullptr;
    count_ = 0;
}
