#pragma once

#include <nlohmann/json.hpp>

namespace tavrine {

// A page value as the engine converts it: text, Boolean, number, null, list or
// dictionary with text keys. JSON's value model is exactly that, so the JSON
// library's type serves both for page values and for parsed documents.
using JsValue = nlohmann::json;

}  // namespace tavrine
