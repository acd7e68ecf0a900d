#include "session/manifest.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>

#include "navigation/file_system_address.hpp"
#include "platform/js_value.hpp"

namespace tavrine {
namespace {

// One top-level value of the manifest. For a number the parser could only
// give as a double, the number's own text is kept too, because a double
// rounds: 58.0000000000000001 would look whole and -9223372036854775809
// would look like the smallest 64-bit integer.
struct TopLevelValue {
    JsValue value;
    std::string numberText;
};

// Reads the whole document, strictly, and keeps the top-level values of the
// keys the manifest defines (the last one when a key repeats).
class ManifestFields final : public nlohmann::json_sax<JsValue> {
public:
    bool isObject = false;
    bool hasKeys = false;
    std::map<std::string, TopLevelValue, std::less<>> fields;

    bool null() override { return take(nullptr); }
    bool boolean(bool value) override { return take(value); }
    bool number_integer(number_integer_t value) override { return take(value); }
    bool number_unsigned(number_unsigned_t value) override { return take(value); }
    bool number_float(number_float_t value, const string_t& text) override { return take(value, text); }
    bool string(string_t& value) override { return take(value); }
    bool binary(binary_t&) override { return take(nullptr); }
    bool start_object(std::size_t) override {
        if (depth_ == 0)
            isObject = true;
        else
            take(JsValue::object());
        ++depth_;
        return true;
    }
    bool key(string_t& key) override {
        if (depth_ == 1) {
            key_ = key;
            hasKeys = true;
        }
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        take(JsValue::array());
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool take(JsValue value, std::string numberText = {}) {
        if (depth_ == 1 && isObject && (key_ == "versionCode" || key_ == "url" || key_ == "versionName"))
            fields[key_] = TopLevelValue{std::move(value), std::move(numberText)};
        return true;
    }

    int depth_ = 0;
    std::string key_;
};

// The value of a JSON number text, when it is whole and fits 64 signed bits.
// The text is one the JSON lexer accepted: -?digits(.digits)?([eE][+-]?digits)?
std::optional<std::int64_t> wholeNumberFromText(std::string_view text) {
    bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };

    std::string digits;
    long long exponent = 0;
    std::size_t i = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) digits.push_back(text[i]);
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i, --exponent) digits.push_back(text[i]);
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponentNegative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        long long written = 0;
        // Capped: anything this large is out of range or a fraction either way.
        for (; i < text.size() && isDigit(text[i]); ++i)
            written = std::min(written * 10 + (text[i] - '0'), 1'000'000'000LL);
        exponent += exponentNegative ? -written : written;
    }

    auto firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) return 0;
    digits.erase(0, firstNonZero);
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    if (exponent < 0) return std::nullopt;  // a non-zero digit after the point
    if (static_cast<long long>(digits.size()) + exponent > std::numeric_limits<std::int64_t>::digits10 + 1)
        return std::nullopt;
    digits.append(static_cast<std::size_t>(exponent), '0');
    if (negative) digits.insert(digits.begin(), '-');

    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// "versionCode" must be a number with a whole value within 64 signed bits; a
// Boolean is not a number.
std::optional<std::int64_t> versionCodeOf(const TopLevelValue& field) {
    const JsValue& value = field.value;
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) return wholeNumberFromText(field.numberText);
    return std::nullopt;
}

}  // namespace

std::optional<UpdateManifest> parseUpdateManifest(const std::optional<std::string>& body, const Url& base) {
    if (!body) return std::nullopt;
    ManifestFields manifest;
    if (!JsValue::sax_parse(*body, &manifest) || !manifest.isObject || !manifest.hasKeys) return std::nullopt;

    auto code = manifest.fields.find("versionCode");
    if (code == manifest.fields.end()) return std::nullopt;
    auto versionCode = versionCodeOf(code->second);
    if (!versionCode) return std::nullopt;

    auto reference = manifest.fields.find("url");
    if (reference == manifest.fields.end() || !reference->second.value.is_string()) return std::nullopt;
    auto packageUrl = Url::resolve(base, reference->second.value.get_ref<const std::string&>());
    if (!packageUrl) return std::nullopt;

    auto name = manifest.fields.find("versionName");
    bool named = name != manifest.fields.end() && name->second.value.is_string();
    std::string versionName = named ? name->second.value.get<std::string>() : std::to_string(*versionCode);
    return UpdateManifest{*versionCode, std::move(versionName), std::move(*packageUrl)};
}

bool packageCanBeOffered(const UpdateManifest& manifest) {
    return !isFileSystemAddress(manifest.packageUrl);
}

}  // namespace tavrine
