#pragma once

#include <string_view>

namespace tavrine {

// True when some user-perceived character of the UTF-8 text is not numeric. A
// character is numeric when its first code point has a Unicode numeric type
// (decimal, digit or numeric), so digits of every script count, and a digit
// carrying a combining mark still counts as one numeric character. Bytes that
// are not valid UTF-8 are characters that are not numeric.
bool hasNonNumericCharacter(std::string_view utf8);

}  // namespace tavrine
