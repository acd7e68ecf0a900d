#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>

#include "platform/main_queue.hpp"
#include "platform/system_opener.hpp"

namespace tavrine::gtk {

// Opens addresses with the desktop's default handler for their scheme (GIO),
// launched in the display's launch context.
class DesktopOpener : public SystemOpener {
public:
    explicit DesktopOpener(std::shared_ptr<MainQueue> queue) : queue_(std::move(queue)) {}
    ~DesktopOpener() override;
    DesktopOpener(const DesktopOpener&) = delete;
    DesktopOpener& operator=(const DesktopOpener&) = delete;
    void openURL(const Url& url, const OpenOptions& options, std::function<void(bool)> completion) override;

private:
    std::shared_ptr<MainQueue> queue_;
    GCancellable* gone_ = g_cancellable_new();  // cancelled when the opener goes
};

}  // namespace tavrine::gtk
