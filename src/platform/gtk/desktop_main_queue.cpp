#include "platform/gtk/desktop_main_queue.hpp"

namespace tavrine::gtk {

DesktopMainQueue::DesktopMainQueue() : mainThread_(std::this_thread::get_id()) {}

DesktopMainQueue::~DesktopMainQueue() {
    std::lock_guard lock(mutex_);
    if (source_) g_source_remove(source_);
}

void DesktopMainQueue::post(std::function<void()> step) {
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
    if (source_) return;
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runSteps, this, nullptr);
    source_ = g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

gboolean DesktopMainQueue::runSteps(gpointer data) {
    auto* self = static_cast<DesktopMainQueue*>(data);
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(self->mutex_);
        batch.swap(self->steps_);
        self->source_ = 0;
    }
    // Steps posted while this batch runs go to a new idle source, so they run
    // after the batch, still in posting order.
    for (auto& step : batch) step();
    return G_SOURCE_REMOVE;
}

}  // namespace tavrine::gtk
