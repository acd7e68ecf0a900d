#pragma once

#include <string>
#include <string_view>

namespace tavrine {

// The name a save's file gets, from the name the page sent: each of
// \ / : * ? " < > | becomes "_"; "." and ".." become "_" and "__"; an empty
// name becomes "file"; an unpaired surrogate (the name is WTF-8) becomes
// U+FFFD. Everything else is kept as sent.
std::string cleanFileName(std::string_view name);

}  // namespace tavrine
