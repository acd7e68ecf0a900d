#include "server/served_file.hpp"

#include <system_error>

namespace tavrine::site {
namespace {

// Joins the segments of a request path below root, or nothing when one of
// them would climb out of it.
std::optional<std::filesystem::path> joined(const std::filesystem::path& root, std::string_view path) {
    std::filesystem::path result = root;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") return std::nullopt;
        result /= segment;
    }
    return result;
}

}  // namespace

std::optional<std::filesystem::path> servedFile(const std::filesystem::path& root, std::string_view path) {
    if (!path.starts_with('/') || path.find('\0') != std::string_view::npos) return std::nullopt;
    std::optional<std::filesystem::path> file = joined(root, path);
    if (!file) return std::nullopt;
    std::error_code error;
    if (std::filesystem::is_directory(*file, error)) *file /= "index.html";
    if (!std::filesystem::is_regular_file(*file, error)) return std::nullopt;
    return file;
}

}  // namespace tavrine::site
