#pragma once

#include <filesystem>

namespace tavrine {

// The user's base folders by the XDG base-directory rules: $XDG_CACHE_HOME and
// $XDG_DATA_HOME count only when they hold an absolute path. Any other value
// (a relative path, an empty one) is ignored, as the rules ask, and the
// defaults ~/.cache and ~/.local/share are used: a relative one would put the
// app's data wherever it happened to be started from.
std::filesystem::path userCacheFolder();
std::filesystem::path userDataFolder();

}  // namespace tavrine
