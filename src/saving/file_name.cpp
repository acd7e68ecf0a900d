#include "saving/file_name.hpp"

#include <string_view>

namespace tavrine {
namespace {

constexpr std::string_view kReplaced = "\\/:*?\"<>|";

}  // namespace

std::string cleanFileName(std::string_view name) {
    if (name.empty()) return "file";
    // "." and ".." would name the save's own folder and the temporary
    // directory itself; as underscores they are plain names inside the folder.
    if (name == "." || name == "..") return std::string(name.size(), '_');
    std::string cleaned(name);
    for (char& c : cleaned)
        if (kReplaced.find(c) != std::string_view::npos) c = '_';
    return cleaned;
}

}  // namespace tavrine
