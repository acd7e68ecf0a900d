#pragma once

// The format of the messages between the web-process extension and the UI
// process, shared by both sides so they cannot drift apart.
#include <glib.h>

#include <string>
#include <vector>

namespace tavrine::wire {

inline constexpr const char* kMessageName = "tavrine.page-message";
// handler name, frame address, main frame, stale, body as JSON
inline constexpr const char* kMessageType = "(ssbbs)";
// the handler names the extension installs
inline constexpr const char* kInitType = "(as)";
// The shared module's file name and the entry point WebKit calls in it.
inline constexpr const char* kModuleFileName = "libtavrine-page-messages.so";
inline constexpr const char* kEntryPoint = "webkit_web_process_extension_initialize_with_user_data";

struct PageMessage {
    std::string handlerName;
    std::string frameAddress;
    bool mainFrame = false;
    bool stale = false;
    std::string json;
};

inline GVariant* pack(const std::string& handler, const std::string& address, bool mainFrame, bool stale,
                      const char* json) {
    return g_variant_new(kMessageType, handler.c_str(), address.c_str(), mainFrame, stale, json);
}

inline bool unpack(GVariant* parameters, PageMessage& out) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kMessageType))) return false;
    const char *handler = nullptr, *address = nullptr, *json = nullptr;
    gboolean mainFrame = FALSE, stale = FALSE;
    g_variant_get(parameters, "(&s&sbb&s)", &handler, &address, &mainFrame, &stale, &json);
    out = PageMessage{handler, address, mainFrame != FALSE, stale != FALSE, json};
    return true;
}

inline GVariant* packHandlerNames(const std::vector<std::string>& names) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const auto& name : names) g_variant_builder_add(&builder, "s", name.c_str());
    return g_variant_new("(as)", &builder);
}

inline std::vector<std::string> unpackHandlerNames(GVariant* data) {
    std::vector<std::string> names;
    if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE(kInitType))) return names;
    g_autoptr(GVariantIter) iter = nullptr;
    g_variant_get(data, "(as)", &iter);
    const char* name = nullptr;
    while (g_variant_iter_next(iter, "&s", &name)) names.emplace_back(name);
    return names;
}

}  // namespace tavrine::wire
