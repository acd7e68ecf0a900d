#pragma once

#include <filesystem>
#include <string_view>

namespace tavrine::site {

// The Content-Type of a served file, by its path below the host's folder.
// The update manifest lives at the extension-less "api/app/ipa" and is JSON.
std::string_view contentTypeFor(const std::filesystem::path& relativePath);

}  // namespace tavrine::site
