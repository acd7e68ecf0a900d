/*
 * Picks a served file's Content-Type from its relative path: the extension-less manifest is
 * matched first by its full path, then the extension is looked up in a small table.
 */
#include "server/content_type.hpp"

#include <array>
#include <utility>

namespace tavrine::site {
namespace {

constexpr std::string_view kManifestPath = "api/app/ipa";
constexpr std::string_view kJson = "application/json";
constexpr std::string_view kUnknown = "application/octet-stream";

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kByExtension{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".json", kJson},
    {".txt", "text/plain; charset=utf-8"},
    {".ico", "image/x-icon"},
    {".apk", "application/vnd.android.package-archive"},
    {".webp", "image/webp"},
}};

}  // namespace

std::string_view contentTypeFor(const std::filesystem::path& relativePath) {
    // A leading slash is dropped before comparing. Without this check the manifest's empty
    // extension would fall through to octet-stream.
    if (relativePath.relative_path().generic_string() == kManifestPath) return kJson;
    const std::string extension = relativePath.extension().string();
    // Letter case counts and only the last suffix is used: "app.min.js" is script, "A.PNG" gets
    // kUnknown.
    for (const auto& [known, type] : kByExtension) {
        if (extension == known) return type;
    }
    return kUnknown;
}

}  // namespace tavrine::site
