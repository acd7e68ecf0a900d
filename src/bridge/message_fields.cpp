#include "bridge/message_fields.hpp"

namespace tavrine {
namespace {

const JsValue* field(const JsValue& body, std::string_view key) {
    if (!body.is_object()) return nullptr;
    auto it = body.find(key);
    return it == body.end() ? nullptr : &*it;
}

}  // namespace

const std::string* textIn(const JsValue& body, std::string_view key) {
    const JsValue* value = field(body, key);
    if (!value || !value->is_string()) return nullptr;
    return &value->get_ref<const std::string&>();
}

std::optional<std::string> readText(const JsValue& body, std::string_view key) {
    const std::string* text = textIn(body, key);
    if (!text) return std::nullopt;
    return *text;
}

std::optional<bool> readBoolean(const JsValue& body, std::string_view key) {
    const JsValue* value = field(body, key);
    if (!value) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) {
        double number = value->get<double>();
        if (number == 0) return false;
        if (number == 1) return true;
    }
    return std::nullopt;
}

}  // namespace tavrine
