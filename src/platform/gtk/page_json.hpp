#pragma once

#include <optional>
#include <string_view>

#include "platform/js_value.hpp"

namespace tavrine::gtk {

// The body of a page message from the JSON text the extension sends: the
// values the app reads, or none when the text is not JSON.
std::optional<JsValue> parsePageJson(std::string_view json);

}  // namespace tavrine::gtk
