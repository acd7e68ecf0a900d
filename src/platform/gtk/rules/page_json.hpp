#pragma once

#include <optional>
#include <string_view>

#include "platform/js_value.hpp"

namespace tavrine::gtk {

// The body of a page message from the JSON text the extension sends: the
// values nlohmann's own parser would make of the text, or none when the text
// is not JSON or nests more than 1024 deep. It also takes what that parser
// refuses but a page's strings may hold: an unpaired UTF-16 surrogate, which
// JSON.stringify writes as an escape such as \ud800. Such a surrogate is kept
// as WTF-8 (the three bytes UTF-8 would give its code point), so the text
// stays exactly the page's.
std::optional<JsValue> parsePageJson(std::string_view json);

}  // namespace tavrine::gtk
