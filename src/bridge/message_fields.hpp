#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/js_value.hpp"

namespace tavrine {

// Field reading rules for page messages: a text field is taken only when it
// is text; a Boolean field when it is a Boolean, with the numbers 0 and 1 read
// as false and true. Anything else counts as missing.
std::optional<std::string> readText(const JsValue& body, std::string_view key);
// The same text field read in place, for large fields that need no copy: null
// when it counts as missing. Valid as long as the body.
const std::string* textIn(const JsValue& body, std::string_view key);
std::optional<bool> readBoolean(const JsValue& body, std::string_view key);

}  // namespace tavrine
