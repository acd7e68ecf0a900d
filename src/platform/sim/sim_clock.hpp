#pragma once

#include <functional>
#include <map>

#include "platform/clock.hpp"

namespace tavrine::sim {

// Virtual time: it moves only when a test advances it, and timers due by then
// fire in time order on the calling (main) thread.
class SimClock : public Clock {
public:
    // 2026-01-01T00:00:00Z, so that absolute times in tests are readable.
    static constexpr std::chrono::seconds kStart{1767225600};

    TimePoint now() const override { return now_; }

    void schedule(Seconds after, std::function<void()> fire) {
        auto when = now_ + std::chrono::duration_cast<TimePoint::duration>(after);
        timers_.emplace(when, std::move(fire));
    }

    void advance(Seconds by) {
        auto until = now_ + std::chrono::duration_cast<TimePoint::duration>(by);
        while (!timers_.empty() && timers_.begin()->first <= until) {
            auto it = timers_.begin();
            now_ = it->first;
            auto fire = std::move(it->second);
            timers_.erase(it);
            fire();
        }
        now_ = until;
    }

    std::size_t pendingTimers() const { return timers_.size(); }

private:
    TimePoint now_{kStart};
    std::multimap<TimePoint, std::function<void()>> timers_;
};

}  // namespace tavrine::sim
