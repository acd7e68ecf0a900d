// The app's reader of page-message text, which must read every text exactly
// as nlohmann's own parser does, and keep what a page's strings may hold.
#include "platform/gtk/rules/page_json.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <string>
#include <string_view>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count of the bytes allocated; its header comes with
// clang only, the function with every AddressSanitizer runtime.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace tavrine::gtk {
namespace {

// The bytes the process has allocated and not freed.
std::size_t allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

TEST(PageJson, ReadsEveryTextAsNlohmannDoes) {
    const std::string_view texts[] = {
        R"({"t":"chunk","id":"s1","data":"QUJD"})",
        R"({"t":"saveEnd","ok":1,"n":-1,"f":1.5,"e":1e300,"z":0,"m":-0})",
        // Whole numbers beyond 64 bits, which JavaScript prints in full.
        R"({"big":18446744073709551615,"bigger":18446744073709551616,"huge":100000000000000000000})",
        R"({"min":-9223372036854775808,"below":-9223372036854775809})",
        R"({"s":"\u00e9\ud83d\ude00\n\"\\\/","raw":"ёж 文字 😀","nul":"a\u0000b"})",
        R"([1,[2,[3,{"a":[]}]],{},null,true,false,""])",
        R"({"k":1,"k":2})",
        R"(  "text"  )",
        "42",
        "null",
        R"({"a":1,})",
        "{\"a\":\"\xff\"}",
        "{\"a\":\"\xed\xa0\x80\"}",  // a raw surrogate is not UTF-8
        R"({"a":"\u12"})",
        R"({"a":"\x41"})",
        "[1,2",
        "01",
        "1.",
        "-",
        "tru",
        "",
        R"({"a":1} x)",
    };
    for (std::string_view text : texts) {
        JsValue expected = JsValue::parse(text, nullptr, false);
        auto read = parsePageJson(text);
        if (expected.is_discarded()) {
            EXPECT_FALSE(read.has_value()) << text;
        } else {
            ASSERT_TRUE(read.has_value()) << text;
            EXPECT_EQ(*read, expected) << text;
            EXPECT_EQ(read->dump(), expected.dump()) << text;
        }
    }
}

// JSON.stringify writes an unpaired surrogate of a page string as an escape,
// which nlohmann and simdjson refuse; the reader keeps it as WTF-8, so the
// message arrives with the page's text exactly, and the rest as ever.
TEST(PageJson, KeepsAnUnpairedSurrogateAsWtf8) {
    const std::pair<std::string_view, JsValue> cases[] = {
        {R"({"t":"saveStart","id":"s1\ud83d","name":"clip\ud83d.mp4"})",
         {{"t", "saveStart"}, {"id", "s1\xED\xA0\xBD"}, {"name", "clip\xED\xA0\xBD.mp4"}}},
        {R"(["\ude00a","\ud83d\ude00","\uD800\u0041","\udbff\udbff","x\udfff"])",
         {"\xED\xB8\x80"
          "a",
          "\U0001F600",
          "\xED\xA0\x80"
          "A",
          "\xED\xAF\xBF\xED\xAF\xBF", "x\xED\xBF\xBF"}},
        {R"({"\ud800":18446744073709551616,"n":[-1,0.5,1e2,true,false,null,{}]})",
         {{"\xED\xA0\x80", 18446744073709551616.0}, {"n", {-1, 0.5, 100.0, true, false, nullptr, JsValue::object()}}}},
    };
    for (const auto& [text, expected] : cases) {
        auto read = parsePageJson(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(*read, expected) << text;
    }
    // Its depth is bounded, so that no text can exhaust the stack.
    auto nested = [](int depth) { return std::string(depth, '[') + "\"\\ud800\"" + std::string(depth, ']'); };
    EXPECT_TRUE(parsePageJson(nested(1000)).has_value());
    EXPECT_FALSE(parsePageJson(nested(100000)).has_value());
}

// Strings are scanned many bytes at a time: whatever needs a look (the end
// quote, an escape, a control character, UTF-8, good or bad) is found at every
// place in and around a block, as nlohmann finds it.
TEST(PageJson, FindsWhatEndsAPlainRunWhereverItLies) {
    const std::string_view needsALook[] = {"\"", "\\n", "\\u0041", "\x01", "\x1f", "\x7f", "é", "😀", "\xc3",
                                           "\xff", "\xed\xa0\x80", " \\\""};
    for (std::string_view inserted : needsALook) {
        for (std::size_t at = 0; at <= 40; ++at) {
            std::string text = "[\"" + std::string(at, 'Q') + std::string(inserted) + std::string(40 - at, '/') + "\"]";
            JsValue expected = JsValue::parse(text, nullptr, false);
            auto read = parsePageJson(text);
            ASSERT_EQ(read.has_value(), !expected.is_discarded()) << text;
            if (read) {
                EXPECT_EQ(*read, expected) << text;
            }
        }
    }
}

// A hostile frame can post a message of a hundred megabytes; once it has been
// read and its value let go, the reader holds nothing of it.
TEST(PageJson, KeepsNoMemoryOfAHugeMessage) {
    const std::string huge = R"({"t":"chunk","id":"s1","data":")" + std::string(64 << 20, 'Q') + "\"}";
    ASSERT_TRUE(parsePageJson(R"({"t":"insets"})").has_value());
    const std::size_t before = allocatedBytes();
    ASSERT_TRUE(parsePageJson(huge).has_value());
    ASSERT_TRUE(parsePageJson(R"({"t":"insets"})").has_value());
    const std::size_t after = allocatedBytes();
    EXPECT_LT(after, before + (1 << 20)) << "held after the message: " << (after - before) << " bytes";
}

TEST(PageJson, ReadsAChunkOfASavedFile) {
    const std::string data(1 << 20, 'Q');
    auto read = parsePageJson(R"({"t":"chunk","id":"s1","data":")" + data + "\"}");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ((*read)["data"].get_ref<const std::string&>(), data);
    // A shorter message after a longer one reads only its own text.
    EXPECT_EQ(parsePageJson(R"({"t":"insets"})"), JsValue({{"t", "insets"}}));
}

}  // namespace
}  // namespace tavrine::gtk
