#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/main_queue.hpp"

namespace tavrine::sim {

// A main queue that runs only when the test drains it. The thread that made it
// is the main thread; post() is safe from any thread.
class SimMainQueue : public MainQueue {
public:
    SimMainQueue() : mainThread_(std::this_thread::get_id()) {}

    void post(std::function<void()> step) override {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
    }
    bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }

    // Runs queued steps, and those they queue, until none is left; returns how many ran.
    std::size_t drain() {
        std::size_t ran = 0;
        while (auto step = takeNext()) {
            step();
            ++ran;
        }
        return ran;
    }
    std::size_t pending() const {
        std::lock_guard lock(mutex_);
        return steps_.size();
    }

private:
    std::function<void()> takeNext() {
        std::lock_guard lock(mutex_);
        if (steps_.empty()) return nullptr;
        auto step = std::move(steps_.front());
        steps_.pop_front();
        return step;
    }

    std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> steps_;
};

}  // namespace tavrine::sim
