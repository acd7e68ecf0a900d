#pragma once

#include <string>
#include <vector>

#include <glib.h>

namespace tavrine::wire {

// What the UI process hands every web process it starts: the extension's
// module and entry point, and its initialisation data.
struct ExtensionSetup {
    static constexpr const char* kModuleFileName = "libtavrine-web-process-extension.so";
    static constexpr const char* kEntryPoint = "webkit_web_process_extension_initialize_with_user_data";
    // The UI process asks each page this, by name, once a page of it is shown;
    // only the extension answers it (WebKit answers a page without it with
    // an unhandled-message error).
    static constexpr const char* kPresenceCheck = "tavrine.extension-present";
    // the names of the page-message handlers to install
    static constexpr const char* kType = "(as)";

    std::vector<std::string> handlerNames;

    GVariant* pack() const {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
        for (const auto& name : handlerNames) g_variant_builder_add(&builder, "s", name.c_str());
        return g_variant_new(kType, &builder);
    }

    // No handlers from data that is not of the type.
    static ExtensionSetup unpack(GVariant* data) {
        ExtensionSetup setup;
        if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE(kType))) return setup;
        g_autoptr(GVariantIter) iter = nullptr;
        g_variant_get(data, "(as)", &iter);
        const char* name = nullptr;
        while (g_variant_iter_next(iter, "&s", &name)) setup.handlerNames.emplace_back(name);
        return setup;
    }
};

}  // namespace tavrine::wire
