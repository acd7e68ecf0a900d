#include "saving/save_failed_script.hpp"

#include <unicode/utf8.h>

#include <cstdint>

#include "saving/wtf8.hpp"

namespace tavrine {
namespace {

void appendHexEscape(std::string& out, char prefix, std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += '\\';
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// The id as the inside of a single-quoted script string. Only a quote, a
// backslash and the line terminators could end the string or the line; control
// characters are escaped too, so that the script text holds no NUL and reads
// plainly. An unpaired surrogate, which UTF-8 script text cannot hold, goes as
// its escape, so the page gets back the very string it sent. Other text, any
// language included, stays as it is.
void appendQuotedBody(std::string& out, std::string_view id) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(id.data());
    const auto length = static_cast<std::int32_t>(id.size());
    std::int32_t at = 0;
    while (at < length) {
        if (auto surrogate = surrogateAt(id, static_cast<std::size_t>(at))) {
            appendHexEscape(out, 'u', *surrogate, 4);
            at += 3;
            continue;
        }
        const std::int32_t start = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (c == '\'' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0 && (c < 0x20 || c == 0x7F)) {
            appendHexEscape(out, 'x', static_cast<std::uint32_t>(c), 2);
        } else if (c == 0x2028 || c == 0x2029) {
            appendHexEscape(out, 'u', static_cast<std::uint32_t>(c), 4);
        } else if (c < 0) {
            // Bytes that are not UTF-8 become what an engine reading the
            // script as UTF-8 would make of them.
            appendHexEscape(out, 'u', 0xFFFD, 4);
        } else {
            out.append(id.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
        }
    }
}

}  // namespace

std::string saveFailedScript(std::string_view id) {
    std::string script = "window.__animeSaveFailed && window.__animeSaveFailed('";
    appendQuotedBody(script, id);
    script += "')";
    return script;
}

}  // namespace tavrine
