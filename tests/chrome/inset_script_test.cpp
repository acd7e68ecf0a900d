#include "chrome/inset_script.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrine {
namespace {

TEST(WholePoints, RoundsHalvesAwayFromZero) {
    struct Case {
        double points;
        long long whole;
    };
    for (const Case& c : {Case{20.5, 21}, Case{20.49, 20}, Case{47.0, 47}, Case{0.0, 0}, Case{0.5, 1},
                          Case{34.4999, 34}, Case{-0.5, -1}, Case{-20.5, -21}}) {
        EXPECT_EQ(wholePoints(c.points), c.whole) << c.points;
    }
}

// The page and the site's scripts depend on this text to the character; it is
// written out here piece by piece, independently of how the code builds it.
TEST(InsetScript, IsTheTwelvePiecesInOrder) {
    // clang-format off
    const char* pieces[] = {
        "(function(){var s=document.documentElement.style;var r=+(document.documentElement.dataset.apkRow||0);",
        "s.setProperty('--app-safe-top',(",
        "47",
        "+r)+'px');s.setProperty('--app-safe-status','",
        "47",
        "px');",
        "s.setProperty('--app-safe-row',r+'px');s.setProperty('--tg-safe-area-inset-bottom','",
        "34",
        "px');",
        "s.setProperty('--app-gutter','12px');",
        R"(var c=getComputedStyle(document.body).backgroundColor.match(/\d+/g)||[31,41,55];)",
        "return (0.299*c[0]+0.587*c[1]+0.114*c[2])>150})()",
    };
    // clang-format on
    std::string expected;
    for (const char* piece : pieces) expected += piece;
    EXPECT_EQ(insetScript(47, 34), expected);
}

TEST(InsetScript, WritesZeroAndLargeInsetsAsPlainIntegers) {
    const std::string script = insetScript(0, 1234);
    EXPECT_NE(script.find("('--app-safe-top',(0+r)+'px')"), std::string::npos);
    EXPECT_NE(script.find("('--app-safe-status','0px')"), std::string::npos);
    EXPECT_NE(script.find("('--tg-safe-area-inset-bottom','1234px')"), std::string::npos);
}

}  // namespace
}  // namespace tavrine
