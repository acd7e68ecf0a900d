#include "saving/wtf8.hpp"

namespace tavrine {

std::optional<char16_t> surrogateAt(std::string_view text, std::size_t at) {
    if (at + 3 > text.size()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[at]);
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    if (lead != 0xED || second < 0xA0 || second > 0xBF || (third & 0xC0) != 0x80) return std::nullopt;
    return static_cast<char16_t>(0xD000 | ((second & 0x3F) << 6) | (third & 0x3F));
}

}  // namespace tavrine
