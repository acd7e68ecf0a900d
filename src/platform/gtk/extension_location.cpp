/*
 * Finds the folder that holds the page-message module and tests whether the module in a given
 * folder can be loaded, reporting trouble as text for the caller instead of throwing.
 */
#include "platform/gtk/extension_location.hpp"

#include <gmodule.h>

#include <system_error>

#include "platform/gtk/wire/extension_setup.hpp"

namespace tavrine::gtk {

std::filesystem::path defaultExtensionDirectory() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    // Worked on the text alone, so the folder need not exist: /opt/x/bin/app gives
    // /opt/x/bin/../lib/tavrine, then /opt/x/lib/tavrine.
    return (executable.parent_path() / ".." / "lib" / "tavrine").lexically_normal();
}

std::optional<std::string> extensionProblem(const std::filesystem::path& directory) {
    auto module = directory / wire::ExtensionSetup::kModuleFileName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(module, error))
        return "the page-message extension " + module.string() + " is missing";
    // Loaded lazily here only to see that it is a module WebKit can start; the
    // web processes load it for real.
    GModule* handle = g_module_open(module.c_str(), GModuleFlags(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
    if (!handle) return "the page-message extension " + module.string() + " cannot be loaded: " + g_module_error();
    gpointer entry = nullptr;
    // A symbol can be found and still have a null address, so both are checked.
    bool found = g_module_symbol(handle, wire::ExtensionSetup::kEntryPoint, &entry) && entry;
    g_module_close(handle);
    if (!found) return "the page-message extension " + module.string() + " has no WebKit entry point";
    return std::nullopt;
}

}  // namespace tavrine::gtk
