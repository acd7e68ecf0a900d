#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tavrine::gtk {

// The page-message extension is installed beside the program: ../lib/tavrine
// from the executable's folder, in the build tree and once installed alike.
std::filesystem::path defaultExtensionDirectory();

// Why the extension in this folder cannot serve, or none when it can: a
// missing or unloadable module would leave every page without its bridge.
std::optional<std::string> extensionProblem(const std::filesystem::path& directory);

}  // namespace tavrine::gtk
