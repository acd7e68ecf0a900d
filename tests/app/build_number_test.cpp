#include "app/build_number.hpp"

#include <gtest/gtest.h>

namespace tavrine {
namespace {

TEST(BuildNumber, ReadsOnlyASignedDecimalWithin64Bits) {
    struct Case {
        std::optional<JsValue> entry;
        std::int64_t build;
    };
    const Case cases[] = {
        {JsValue("57"), 57},
        {JsValue("+8"), 8},
        {JsValue("-2"), -2},
        {JsValue("0"), 0},
        {JsValue("9223372036854775807"), INT64_MAX},
        {JsValue("-9223372036854775808"), INT64_MIN},
        {JsValue("9223372036854775808"), 1},
        {JsValue("-9223372036854775809"), 1},
        {JsValue("1.0.3"), 1},
        {JsValue(""), 1},
        {JsValue(" 57"), 1},
        {JsValue("57 "), 1},
        {JsValue("57a"), 1},
        {JsValue("+"), 1},
        {JsValue("+-5"), 1},
        {JsValue("٥٧"), 1},  // digits of another script are not ASCII digits
        {JsValue(57), 1},    // not text
        {std::nullopt, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseBuildNumber(c.entry), c.build) << (c.entry ? c.entry->dump() : "missing");
    }
}

}  // namespace
}  // namespace tavrine
