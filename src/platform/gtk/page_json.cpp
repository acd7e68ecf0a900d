#include "platform/gtk/page_json.hpp"

#include <simdjson.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gtk/wtf8_json.hpp"

namespace tavrine::gtk {
namespace {

// The same values nlohmann's own parser would make of the text: whole numbers
// that are not negative as unsigned, negative ones as signed, the rest as
// floating point.
// The element's value; its type was checked before.
template <class T>
T valueOf(simdjson::dom::element element) {
    T value{};
    if (element.get(value) != simdjson::SUCCESS) return T{};
    return value;
}

JsValue converted(simdjson::dom::element element) {
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
        case Type::ARRAY: {
            JsValue list = JsValue::array();
            for (simdjson::dom::element item : valueOf<simdjson::dom::array>(element)) list.push_back(converted(item));
            return list;
        }
        case Type::OBJECT: {
            JsValue object = JsValue::object();
            // A key given twice keeps its last value, as with nlohmann.
            for (simdjson::dom::key_value_pair field : valueOf<simdjson::dom::object>(element))
                object[std::string(field.key)] = converted(field.value);
            return object;
        }
        case Type::INT64: {
            const auto value = valueOf<std::int64_t>(element);
            return value >= 0 ? JsValue(static_cast<std::uint64_t>(value)) : JsValue(value);
        }
        case Type::UINT64:
            return JsValue(valueOf<std::uint64_t>(element));
        case Type::DOUBLE:
            return JsValue(valueOf<double>(element));
        case Type::STRING:
            return JsValue(std::string(valueOf<std::string_view>(element)));
        case Type::BOOL:
            return JsValue(valueOf<bool>(element));
        case Type::NULL_VALUE:
            break;
    }
    return JsValue(nullptr);
}

}  // namespace

std::optional<JsValue> parsePageJson(std::string_view json) {
    // nlohmann's parser reads a string character by character, which made it
    // the slowest step of a file save (a chunk is a 1 MiB string); simdjson
    // reads it at memory speed. It needs a padded copy of the text; that copy
    // and the parser keep their memory for the next message, most likely the
    // next chunk of the same size: a fresh megabyte each time costs more in
    // page faults than the copy itself. Messages arrive on the main thread only.
    static simdjson::dom::parser parser;
    static std::vector<char> padded;
    if (padded.size() < json.size() + simdjson::SIMDJSON_PADDING)
        padded.resize(json.size() + simdjson::SIMDJSON_PADDING);
    std::memcpy(padded.data(), json.data(), json.size());
    std::memset(padded.data() + json.size(), 0, simdjson::SIMDJSON_PADDING);
    simdjson::dom::element document;
    if (parser.parse(padded.data(), json.size(), false).get(document) == simdjson::SUCCESS) return converted(document);
    // simdjson refuses integers beyond 64 bits, which JavaScript prints for
    // large whole numbers and nlohmann reads as floating point, and strings
    // with an unpaired surrogate, which a page's own slicing makes of text.
    return parseWtf8Json(json);
}

}  // namespace tavrine::gtk
