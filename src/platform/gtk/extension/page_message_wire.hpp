#pragma once

// The format of the messages between the web-process extension and the UI
// process, shared by both sides so they cannot drift apart.
#include <glib.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavrine::wire {

inline constexpr const char* kMessageName = "tavrine.page-message";
// handler name, frame address, main frame, body as JSON text; the text goes as
// bytes, since GVariant would check a string for UTF-8 on both sides and the
// JSON reader does that anyway
inline constexpr const char* kMessageType = "(ssbay)";
// the handler names the extension installs
inline constexpr const char* kInitType = "(as)";
// The shared module's file name and the entry point WebKit calls in it.
inline constexpr const char* kModuleFileName = "libtavrine-page-messages.so";
inline constexpr const char* kEntryPoint = "webkit_web_process_extension_initialize_with_user_data";

// Read in place: valid as long as the GVariant it was read from.
struct PageMessage {
    std::string_view handlerName;
    std::string_view frameAddress;
    bool mainFrame = false;
    std::string_view json;
};

inline GVariant* pack(const std::string& handler, const std::string& address, bool mainFrame, std::string_view json) {
    GVariant* body = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, json.data(), json.size(), 1);
    return g_variant_new("(ssb@ay)", handler.c_str(), address.c_str(), mainFrame, body);
}

inline bool unpack(GVariant* parameters, PageMessage& out) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kMessageType))) return false;
    const char *handler = nullptr, *address = nullptr;
    gboolean mainFrame = FALSE;
    GVariant* body = nullptr;
    g_variant_get(parameters, "(&s&sb@ay)", &handler, &address, &mainFrame, &body);
    // The child shares the parent's data, which outlives this call.
    gsize length = 0;
    const void* json = g_variant_get_fixed_array(body, &length, 1);
    g_variant_unref(body);
    out = PageMessage{handler, address, mainFrame != FALSE, std::string_view(static_cast<const char*>(json), length)};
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
