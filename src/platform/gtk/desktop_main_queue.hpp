#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/main_queue.hpp"

namespace tavrine::gtk {

// The main queue on GLib's default main context. Steps are kept in one list
// and run by a single idle source, so posting order is running order whatever
// else the context dispatches in between. The thread that made the queue is
// the main thread.
class DesktopMainQueue : public MainQueue {
public:
    DesktopMainQueue();
    ~DesktopMainQueue() override;

    void post(std::function<void()> step) override;
    bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }

private:
    static gboolean runSteps(gpointer self);

    std::thread::id mainThread_;
    std::mutex mutex_;
    std::deque<std::function<void()>> steps_;
    guint source_ = 0;  // the scheduled idle source, 0 when none
};

}  // namespace tavrine::gtk
