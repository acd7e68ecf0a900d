#include "saving/uuid.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace tavrine {
namespace {

TEST(RandomUuidText, IsAnUpperCaseVersion4UuidAndFreshEachTime) {
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string text = randomUuidText();
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace tavrine
