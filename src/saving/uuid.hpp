#pragma once

#include <string>

namespace tavrine {

// A fresh random (version 4) UUID in its 36-character text form, upper-case
// hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by hyphens.
std::string randomUuidText();

}  // namespace tavrine
