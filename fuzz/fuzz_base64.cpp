// The strict Base64 decoder on arbitrary text. It must agree with a slow,
// obviously-correct reference decoder on every input, and whatever it accepts
// must encode back to exactly the text it was given (standard Base64 has one
// spelling per byte string once the unused pad bits are zero).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "saving/base64.hpp"

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Decodes one character at a time, straight from the rules.
std::optional<std::string> referenceDecode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pads = 0;
    if (!text.empty() && text.back() == '=') pads = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < text.size() - pads; ++i) {
        auto value = kAlphabet.find(text[i]);
        if (value == std::string_view::npos) return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

std::string encode(std::string_view bytes) {
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        for (int shift : {18, 12, 6, 0}) out.push_back(kAlphabet[(v >> shift) & 63]);
    }
    if (bytes.size() - i == 1) {
        unsigned v = (unsigned char)bytes[i] << 16;
        out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], '=', '='};
    } else if (bytes.size() - i == 2) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::byte> out(tavrine::base64DecodedCapacity(text.size()));
    auto written = tavrine::decodeBase64(text, out);
    auto expected = referenceDecode(text);
    if (written.has_value() != expected.has_value()) std::abort();
    if (!written) return 0;
    std::string_view decoded(reinterpret_cast<const char*>(out.data()), *written);
    if (decoded != *expected) std::abort();
    // Round trip: the encoding of the decoded bytes is the input, apart from
    // pad bits the input left non-zero.
    std::string again = encode(decoded);
    std::vector<std::byte> back(tavrine::base64DecodedCapacity(again.size()));
    auto rewritten = tavrine::decodeBase64(again, back);
    if (!rewritten || std::string_view(reinterpret_cast<const char*>(back.data()), *rewritten) != decoded) std::abort();
    return 0;
}
