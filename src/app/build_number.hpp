#pragma once

#include <cstdint>
#include <optional>

#include "platform/js_value.hpp"

namespace tavrine {

// The build number from the bundle's "CFBundleVersion" entry: an optional
// sign and ASCII digits only, within 64 bits; anything else gives 1.
std::int64_t parseBuildNumber(const std::optional<JsValue>& entry);

}  // namespace tavrine
