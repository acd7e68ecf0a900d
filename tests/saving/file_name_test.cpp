#include "saving/file_name.hpp"

#include <gtest/gtest.h>

namespace tavrine {
namespace {

TEST(CleanFileName, ReplacesTheNineCharactersAndNothingElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"a/b:c?.txt", "a_b_c_.txt"},
        {"\\/:*?\"<>|", "_________"},
        {"?", "_"},
        {"", "file"},
        {".", "_"},
        {"..", "__"},
        {"...", "..."},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"..\\..\\x", ".._.._x"},
        {" .hidden  ", " .hidden  "},
        {"\x01\t\n\x7f", "\x01\t\n\x7f"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\u202Etxt.exe", "\u202Etxt.exe"},
        {"Видео: серия 1.mp4", "Видео_ серия 1.mp4"},
        // Unpaired surrogates as the app carries them (WTF-8): high, low, and
        // one on each side of a whole pair.
        {"clip\xED\xA0\xBD.mp4", "clip\uFFFD.mp4"},
        {"\xED\xB8\x80", "\uFFFD"},
        {"\xED\xA0\x80\U0001F600\xED\xBF\xBF", "\uFFFD\U0001F600\uFFFD"},
        {"a\xED\x9F\xBF"
         "b",
         "a\xED\x9F\xBF"
         "b"},  // U+D7FF, just below them
    };
    for (const auto& [name, cleaned] : cases) EXPECT_EQ(cleanFileName(name), cleaned) << name;
}

}  // namespace
}  // namespace tavrine
