#pragma once

#include <libsoup/soup.h>

#include <filesystem>
#include <string_view>

namespace tavrine::site {

// Answers a GET or HEAD with the file the path names under root (a folder
// gives its index.html), or 404 when there is none; other methods get 405.
void answerStaticFile(SoupServerMessage* message, const std::filesystem::path& root, std::string_view path);

}  // namespace tavrine::site
