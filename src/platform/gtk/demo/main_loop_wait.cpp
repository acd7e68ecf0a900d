#include "platform/gtk/demo/main_loop_wait.hpp"

#include <glib.h>

#include <chrono>

namespace tavrine::demo {

bool runUntil(const std::function<bool()>& condition, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // A timer wakes the loop so the deadline is seen even when nothing happens.
    guint tick = g_timeout_add(50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool met = condition();
    while (!met && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        met = condition();
    }
    g_source_remove(tick);
    return met;
}

void runFor(double seconds) {
    runUntil([] { return false; }, seconds);
}

}  // namespace tavrine::demo
