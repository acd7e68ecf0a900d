#include "platform/gtk/gtk_services.hpp"

#include <gtk/gtk.h>

namespace tavrine::gtk {

void GtkNotificationCenter::addObserver(const std::string& name, std::function<void(const Notification&)> observer) {
    observers_.emplace(name, std::move(observer));
}

void GtkNotificationCenter::post(const Notification& notification) {
    auto [begin, end] = observers_.equal_range(notification.name);
    for (auto it = begin; it != end; ++it) it->second(notification);
}

KeyFileBundle::KeyFileBundle(std::string_view keyFile) {
    g_autoptr(GKeyFile) file = g_key_file_new();
    if (!g_key_file_load_from_data(file, keyFile.data(), keyFile.size(), G_KEY_FILE_NONE, nullptr)) return;
    gsize count = 0;
    g_auto(GStrv) keys = g_key_file_get_keys(file, "Info", &count, nullptr);
    for (gsize i = 0; i < count; ++i) {
        // Raw values: the entry is text exactly as written, not unescaped.
        g_autofree char* value = g_key_file_get_value(file, "Info", keys[i], nullptr);
        if (value) entries_.emplace(keys[i], value);
    }
}

std::optional<JsValue> KeyFileBundle::objectForInfoDictionaryKey(const std::string& key) const {
    auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    return JsValue(found->second);
}

namespace {

struct OpenRequest {
    std::shared_ptr<MainQueue> queue;
    std::function<void(bool)> completion;
};

void opened(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<OpenRequest> request(static_cast<OpenRequest*>(data));
    GError* error = nullptr;
    bool accepted = g_app_info_launch_default_for_uri_finish(result, &error);
    if (error) g_error_free(error);
    if (!request->completion) return;
    // GIO answers on the main context already; the queue keeps the answer out
    // of whatever step asked, as the phone does.
    request->queue->post([completion = std::move(request->completion), accepted] { completion(accepted); });
}

}  // namespace

void GioOpener::openURL(const Url& url, const OpenOptions&, std::function<void(bool)> completion) {
    std::string uri(url.text());
    auto* request = new OpenRequest{queue_, std::move(completion)};
    // The display's launch context hands the launched app a startup
    // notification (X11) or an activation token (Wayland): without one the
    // browser or Telegram may open behind this window, and the tap seems lost.
    GdkDisplay* display = gdk_display_get_default();
    g_autoptr(GdkAppLaunchContext) context = display ? gdk_display_get_app_launch_context(display) : nullptr;
    g_app_info_launch_default_for_uri_async(uri.c_str(), context ? G_APP_LAUNCH_CONTEXT(context) : nullptr, nullptr,
                                            opened, request);
}

}  // namespace tavrine::gtk
