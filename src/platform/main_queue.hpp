#pragma once

#include <functional>

namespace tavrine {

// The main thread's serial queue. post() may be called from any thread; the
// step always runs later, on the main thread, in posting order.
class MainQueue {
public:
    virtual ~MainQueue() = default;
    virtual void post(std::function<void()> step) = 0;
    virtual bool isMainThread() const = 0;
};

}  // namespace tavrine
