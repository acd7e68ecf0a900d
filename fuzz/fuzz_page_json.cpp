// Arbitrary text through the page-message reader, against nlohmann's own
// parser: every text nlohmann reads reads to the same value, and the reader
// takes a text nlohmann refuses only for a surrogate escape, which it keeps as
// WTF-8. Two texts nlohmann reads are left out: one nested deeper than the
// reader's bound, and one with a NUL byte, where nlohmann stops reading as at
// the end of a C string (the reader, as JSON, refuses what follows).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/gtk/rules/page_json.hpp"
#include "platform/js_value.hpp"

namespace {

bool hasSurrogateEscape(std::string_view text) {
    for (std::size_t at = text.find("\\u"); at != std::string_view::npos; at = text.find("\\u", at + 1)) {
        if (at + 4 > text.size()) break;
        const char first = text[at + 2], second = text[at + 3];
        if ((first == 'd' || first == 'D') &&
            std::string_view("89abcdefABCDEF").find(second) != std::string_view::npos)
            return true;
    }
    return false;
}

std::size_t openings(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += c == '[' || c == '{';
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = tavrine::gtk::parsePageJson(text);
    const tavrine::JsValue expected = tavrine::JsValue::parse(text, nullptr, false);
    if (!expected.is_discarded()) {
        if (openings(text) > 1024 || text.find('\0') != std::string_view::npos) return 0;
        if (!read || read->dump() != expected.dump()) std::abort();
    } else if (read && !hasSurrogateEscape(text)) {
        std::abort();
    }
    return 0;
}
