#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tavrine::site {

// The file a request path names under a host's folder: the file itself, or
// the index.html of a folder. Nothing when the path is not absolute, holds a
// NUL or a ".." segment (it must never reach outside the folder), or names
// nothing that exists. The path is already percent-decoded.
std::optional<std::filesystem::path> servedFile(const std::filesystem::path& root, std::string_view path);

}  // namespace tavrine::site
