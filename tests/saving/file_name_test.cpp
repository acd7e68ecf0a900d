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
    };
    for (const auto& [name, cleaned] : cases) EXPECT_EQ(cleanFileName(name), cleaned) << name;
}

}  // namespace
}  // namespace tavrine
