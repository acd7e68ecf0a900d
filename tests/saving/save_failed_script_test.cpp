#include "saving/save_failed_script.hpp"

#include <gtest/gtest.h>

namespace tavrine {
namespace {

TEST(SaveFailedScript, PutsAnIdOfLettersAndDigitsInUnchanged) {
    for (std::string id : {"s0k3j5h2l1699999999999", "", "ABCxyz019"})
        EXPECT_EQ(saveFailedScript(id), "window.__animeSaveFailed && window.__animeSaveFailed('" + id + "')");
}

TEST(SaveFailedScript, EscapesWhatCouldEndTheStringOrTheLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"a'b", "a\\'b"},
        {"a\\b", "a\\\\b"},
        {"\\'", "\\\\\\'"},
        {"a\nb\rc", "a\\x0Ab\\x0Dc"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\t\x1f\x7f", "\\x09\\x1F\\x7F"},
        {"a\u2028b\u2029", "a\\u2028b\\u2029"},
        {"\xff\xc3", "\\uFFFD\\uFFFD"},
        // Unpaired surrogates (WTF-8) go back as the very code units they are.
        {"s1\xED\xA0\xBD", "s1\\uD83D"},
        {"\xED\xB8\x80x\xED\xA0\x80", "\\uDE00x\\uD800"},
        {"\"<>/ !-", "\"<>/ !-"},
        {"Файл\u202E", "Файл\u202E"},
    };
    for (const auto& [id, body] : cases)
        EXPECT_EQ(saveFailedScript(id), "window.__animeSaveFailed && window.__animeSaveFailed('" + body + "')") << id;
}

}  // namespace
}  // namespace tavrine
