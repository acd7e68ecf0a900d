/*
 * Checks the strict base64 decoder against fixed vectors, OpenSSL's encoder as an independent
 * reference, and malformed text. Most tests go through decode, which sizes the buffer and trims
 * the result, while encode supplies the text for round trips. The last test calls decodeBase64
 * directly, because it needs a buffer of its own size.
 */
#include "saving/base64.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace tavrine {
namespace {

// The buffer starts at the capacity for the text's length and shrinks to the size the decoder
// returns. Refused text gives nullopt, which stays distinct from the empty string that empty text
// decodes to.
std::optional<std::string> decode(std::string_view text) {
    std::string out(base64DecodedCapacity(text.size()), '\0');
    auto size = decodeBase64(text, std::as_writable_bytes(std::span(out)));
    if (!size) return std::nullopt;
    out.resize(*size);
    return out;
}

std::string encode(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends: 4 bytes need 4 * 2 + 1 = 9, and the returned length, 8, drops the
    // NUL.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                 reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

TEST(Base64, DecodesTheStandardVectorsAndEveryByteValue) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Zm9vYmFy", "foobar"},
        {"+/+/", "\xfb\xff\xbf"},
    };
    for (auto [text, bytes] : vectors) EXPECT_EQ(decode(text), bytes) << text;

    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    // Lengths 256, 255 and 254 end in two pads, none and one.
    for (std::size_t cut = 0; cut < 3; ++cut) {
        std::string bytes = all.substr(cut);
        EXPECT_EQ(decode(encode(bytes)), bytes) << "length " << bytes.size();
    }
}

TEST(Base64, MatchesAnEncoderOnRandomInputsOfEverySizeClass) {
    // The fixed seed repeats the same bytes on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (std::size_t size : {1u, 2u, 3u, 4u, 5u, 57u, 1000u, 65537u}) {
        std::string bytes(size, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        EXPECT_EQ(decode(encode(bytes)), bytes) << size;
    }
}

TEST(Base64, RejectsTextThatIsNotStrictBase64) {
    const std::string rejected[] = {
        "Z",
        "Zg",
        "Zg=",
        "Zm9vY",  // not whole groups
        "Z===",
        "====",
        "=Zg=",
        "Zg=a",
        "Zg==Zg==",  // pad anywhere but the last one or two places
        "Zm9v\n",
        "Zm9v\r\nYmFy",
        "Zm9 v",
        " Zm9v",  // line breaks and spaces
        "Zm9-",
        "Zm9_",  // the URL-safe alphabet
        std::string("Zm\0v", 4),
        "Zm\xC3\xA9",
        "Zm9v.AAA",
    };
    for (const auto& text : rejected) EXPECT_FALSE(decode(text)) << '"' << text << '"';
}

// Any byte outside the alphabet, in any place of the first, a middle or the
// last group, spoils the whole text.
TEST(Base64, EveryByteOutsideTheAlphabetIsRejectedInEveryPlace) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Four full groups without padding, so a single replaced byte is the only thing wrong with the
    // text.
    const std::string valid = "Zm9vYmFyZm9vYmFy";
    for (int c = 0; c < 256; ++c) {
        if (alphabet.find(static_cast<char>(c)) != std::string::npos) continue;
        for (std::size_t place = 0; place < valid.size(); ++place) {
            if (c == '=' && place >= valid.size() - 2) continue;  // a legal pad there
            std::string text = valid;
            text[place] = static_cast<char>(c);
            ASSERT_FALSE(decode(text)) << "byte " << c << " at " << place;
        }
    }
}

TEST(Base64, RefusesAnOutputBufferThatIsTooSmall) {
    // "Zm8=" decodes to two bytes, yet two bytes of room are refused: a caller must size the
    // buffer by base64DecodedCapacity, not by the expected result.
    std::byte out[2];
    EXPECT_FALSE(decodeBase64("Zm8=", out));
    EXPECT_EQ(decodeBase64("Zm8=", std::span(out, 0)), std::nullopt);
}

}  // namespace
}  // namespace tavrine
