#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tavrine {

// Room that decodeBase64 needs for a text of this many characters.
constexpr std::size_t base64DecodedCapacity(std::size_t textLength) {
    return textLength / 4 * 3;
}

// Decodes standard Base64 (RFC 4648 section 4) strictly: whole groups of four
// characters, "=" only as the last one or two characters, nothing outside the
// alphabet (a line break or a space included). Returns the number of bytes
// written to out, which must hold base64DecodedCapacity(text.size()) bytes, or
// nothing when the text is not such Base64 (out may then hold garbage) or out
// is too small.
std::optional<std::size_t> decodeBase64(std::string_view text, std::span<std::byte> out);

}  // namespace tavrine
