#pragma once

#include <optional>
#include <string>

#include "platform/js_value.hpp"

namespace tavrine {

// The application bundle's Info entries.
class Bundle {
public:
    virtual ~Bundle() = default;
    virtual std::optional<JsValue> objectForInfoDictionaryKey(const std::string& key) const = 0;
};

}  // namespace tavrine
