// No Debian package decodes Base64 strictly (GLib's and libb64's decoders skip
// characters outside the alphabet), so the decoder is our own.
#include "saving/base64.hpp"

#include <array>
#include <cstdint>

namespace tavrine {
namespace {

constexpr std::uint32_t kInvalid = 1u << 24;

constexpr int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// One table per place in a group of four, each value already shifted to its
// place, so a group decodes with four loads and three ORs. A character outside
// the alphabet sets a bit above the 24 data bits in every table, and the flag
// survives the ORs: the loop checks it once, at the end.
constexpr std::array<std::uint32_t, 256> placeTable(int shift) {
    std::array<std::uint32_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        int value = sextet(static_cast<unsigned char>(c));
        table[c] = value < 0 ? kInvalid : static_cast<std::uint32_t>(value) << shift;
    }
    return table;
}

constexpr auto kPlace0 = placeTable(18);
constexpr auto kPlace1 = placeTable(12);
constexpr auto kPlace2 = placeTable(6);
constexpr auto kPlace3 = placeTable(0);

}  // namespace

std::optional<std::size_t> decodeBase64(std::string_view text, std::span<std::byte> out) {
    const std::size_t length = text.size();
    if (length % 4 != 0) return std::nullopt;
    if (out.size() < base64DecodedCapacity(length)) return std::nullopt;
    if (length == 0) return 0;

    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto* lastGroup = in + length - 4;
    std::byte* to = out.data();
    std::uint32_t seen = 0;

    for (; in != lastGroup; in += 4, to += 3) {
        std::uint32_t group = kPlace0[in[0]] | kPlace1[in[1]] | kPlace2[in[2]] | kPlace3[in[3]];
        seen |= group;
        to[0] = static_cast<std::byte>(group >> 16);
        to[1] = static_cast<std::byte>(group >> 8);
        to[2] = static_cast<std::byte>(group);
    }

    // The last group alone may end in one or two pad characters. Bits that a
    // pad leaves over are not checked for zero: they carry no byte either way.
    std::size_t tailBytes = 3;
    std::uint32_t group = kPlace0[in[0]] | kPlace1[in[1]];
    if (in[3] != '=') {
        group |= kPlace2[in[2]] | kPlace3[in[3]];
    } else if (in[2] != '=') {
        group |= kPlace2[in[2]];
        tailBytes = 2;
    } else {
        tailBytes = 1;
    }
    seen |= group;
    if (seen & kInvalid) return std::nullopt;

    to[0] = static_cast<std::byte>(group >> 16);
    if (tailBytes > 1) to[1] = static_cast<std::byte>(group >> 8);
    if (tailBytes > 2) to[2] = static_cast<std::byte>(group);
    return static_cast<std::size_t>(to - out.data()) + tailBytes;
}

}  // namespace tavrine
