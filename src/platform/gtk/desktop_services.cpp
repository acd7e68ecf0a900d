/*
 * Delivers notifications to observers by name, and answers Info lookups from a key file parsed
 * once, at construction.
 */
#include "platform/gtk/desktop_services.hpp"

#include <glib.h>

namespace tavrine::gtk {

void DesktopNotificationCenter::addObserver(const std::string& name, std::function<void(const Notification&)> observer) {
    observers_.emplace(name, std::move(observer));
}

void DesktopNotificationCenter::post(const Notification& notification) {
    // Observers under one name run in the order they were added; a name without observers gives an
    // empty range.
    auto [begin, end] = observers_.equal_range(notification.name);
    for (auto it = begin; it != end; ++it) it->second(notification);
}

DesktopBundle::DesktopBundle(std::string_view keyFile) {
    g_autoptr(GKeyFile) file = g_key_file_new();
    // Text that does not parse leaves entries_ empty, so every lookup gives nullopt.
    if (!g_key_file_load_from_data(file, keyFile.data(), keyFile.size(), G_KEY_FILE_NONE, nullptr)) return;
    gsize count = 0;
    // Without an Info group, keys is null and count stays 0, which skips the loop.
    g_auto(GStrv) keys = g_key_file_get_keys(file, "Info", &count, nullptr);
    for (gsize i = 0; i < count; ++i) {
        // Raw values: the entry is text exactly as written, not unescaped.
        g_autofree char* value = g_key_file_get_value(file, "Info", keys[i], nullptr);
        if (value) entries_.emplace(keys[i], value);
    }
}

std::optional<JsValue> DesktopBundle::objectForInfoDictionaryKey(const std::string& key) const {
    auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    return JsValue(found->second);
}

}  // namespace tavrine::gtk
