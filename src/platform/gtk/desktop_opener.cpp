#include "platform/gtk/desktop_opener.hpp"

#include <gtk/gtk.h>

namespace tavrine::gtk {

namespace {

struct OpenRequest {
    std::shared_ptr<MainQueue> queue;
    std::function<void(bool)> completion;
    GCancellable* gone;

    ~OpenRequest() { g_object_unref(gone); }
};

void opened(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<OpenRequest> request(static_cast<OpenRequest*>(data));
    GError* error = nullptr;
    bool accepted = g_app_info_launch_default_for_uri_finish(result, &error);
    if (error) g_error_free(error);
    // An opener that has gone answers no one.
    if (!request->completion || g_cancellable_is_cancelled(request->gone)) return;
    // GIO answers on the main context already; the queue keeps the answer out
    // of whatever step asked, as the phone does.
    request->queue->post([completion = std::move(request->completion), accepted] { completion(accepted); });
}

}  // namespace

void DesktopOpener::openURL(const Url& url, const OpenOptions&, std::function<void(bool)> completion) {
    std::string uri(url.text());
    auto* request = new OpenRequest{queue_, std::move(completion), G_CANCELLABLE(g_object_ref(gone_))};
    // The display's launch context hands the launched app a startup
    // notification (X11) or an activation token (Wayland): without one the
    // browser or Telegram may open behind this window, and the tap seems lost.
    GdkDisplay* display = gdk_display_get_default();
    g_autoptr(GdkAppLaunchContext) context = display ? gdk_display_get_app_launch_context(display) : nullptr;
    g_app_info_launch_default_for_uri_async(uri.c_str(), context ? G_APP_LAUNCH_CONTEXT(context) : nullptr, gone_,
                                            opened, request);
}

DesktopOpener::~DesktopOpener() {
    g_cancellable_cancel(gone_);
    g_object_unref(gone_);
}

}  // namespace tavrine::gtk
