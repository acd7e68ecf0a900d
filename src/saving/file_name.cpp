#include "saving/file_name.hpp"

#include <string_view>

#include "saving/wtf8.hpp"

namespace tavrine {
namespace {

constexpr std::string_view kReplaced = "\\/:*?\"<>|";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace

std::string cleanFileName(std::string_view name) {
    if (name.empty()) return "file";
    // "." and ".." would name the save's own folder and the temporary
    // directory itself; as underscores they are plain names inside the folder.
    if (name == "." || name == "..") return std::string(name.size(), '_');
    std::string cleaned;
    cleaned.reserve(name.size());
    for (std::size_t at = 0; at < name.size(); ++at) {
        // A file name is shown and stored as UTF-8, which has no unpaired
        // surrogate: such a half of a character becomes U+FFFD.
        if (surrogateAt(name, at)) {
            cleaned += kReplacementCharacter;
            at += 2;
        } else {
            cleaned += kReplaced.find(name[at]) != std::string_view::npos ? '_' : name[at];
        }
    }
    return cleaned;
}

}  // namespace tavrine
