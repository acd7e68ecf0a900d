#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavrine {

// Page text is carried as WTF-8: UTF-8 that may also hold an unpaired UTF-16
// surrogate, as the three bytes ED A0..BF 80..BF. JavaScript strings may hold
// one (a page cutting an emoji in half), and the app keeps it so that a save
// id stays exactly the page's.
//
// The surrogate (0xD800 to 0xDFFF) whose three bytes start at `at`, if any.
std::optional<char16_t> surrogateAt(std::string_view text, std::size_t at);

}  // namespace tavrine
