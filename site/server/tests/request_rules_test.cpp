#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "server/content_type.hpp"
#include "server/cookie_header.hpp"
#include "server/host_table.hpp"
#include "server/served_file.hpp"

namespace tavrine::site {
namespace {

namespace fs = std::filesystem;

class ServedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("served-file-" + std::to_string(::getpid()));
        fs::create_directories(root() / "app");
        fs::create_directories(root() / "empty");
        std::ofstream(root() / "app" / "index.html") << "page";
        std::ofstream(root() / "style.css") << "css";
        std::ofstream(base_ / "secret.txt") << "outside the site";
    }
    void TearDown() override { fs::remove_all(base_); }
    fs::path root() const { return base_ / "root"; }

    fs::path base_;
};

TEST_F(ServedFileTest, NamesFilesAndFolderIndexesInsideTheRootOnly) {
    struct Case {
        const char* path;
        const char* expected;  // relative to the root; null: nothing served
    } cases[] = {
        {"/style.css", "style.css"},
        {"/app", "app/index.html"},
        {"/app/", "app/index.html"},
        {"//app/./index.html", "app/index.html"},
        {"/empty", nullptr},
        {"/missing.html", nullptr},
        {"/../secret.txt", nullptr},
        {"/app/../../secret.txt", nullptr},
        {"/app/../style.css", nullptr},
        {"style.css", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto file = servedFile(root(), c.path);
        if (c.expected)
            EXPECT_EQ(file, root() / c.expected) << c.path;
        else
            EXPECT_EQ(file, std::nullopt) << c.path;
    }
    EXPECT_EQ(servedFile(root(), std::string_view("/style.css\0.png", 15)), std::nullopt);
}

TEST(ContentTypeTest, FollowsTheExtensionAndKnowsTheManifest) {
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"app/index.html", "text/html; charset=utf-8"},
        {"app/app.js", "text/javascript; charset=utf-8"},
        {"app/style.css", "text/css; charset=utf-8"},
        {"poster.svg", "image/svg+xml"},
        {"icon.png", "image/png"},
        {"data.json", "application/json"},
        {"api/app/ipa", "application/json"},
        {"other/api/app/ipa", "application/octet-stream"},
        {"files/tavrine-1.1.0.apk", "application/vnd.android.package-archive"},
        {"README", "application/octet-stream"},
    };
    for (const Case& c : cases) EXPECT_EQ(contentTypeFor(c.path), c.type) << c.path;
}

TEST(SetCookieValueTest, BuildsTheHeaderOrRefusesPartsThatWouldBreakIt) {
    struct Case {
        const char* name;
        const char* value;
        const char* domain;
        const char* header;  // null: refused
    } cases[] = {
        {"anime_session", "abc123", "", "anime_session=abc123; Path=/; Secure"},
        {"anime_session", "", "", "anime_session=; Path=/; Secure"},
        {"a", "v", "tavrine.example", "a=v; Path=/; Secure; Domain=tavrine.example"},
        {"", "v", "", nullptr},
        {"a b", "v", "", nullptr},
        {"a;", "v", "", nullptr},
        {"a", "v; Domain=evil.example", "", nullptr},
        {"a", "v\r\nX-Injected: 1", "", nullptr},
        {"a", "quo\"ted", "", nullptr},
        {"a", "v", "evil.example; Secure", nullptr},
    };
    for (const Case& c : cases) {
        const auto header = setCookieValue(c.name, c.value, c.domain);
        if (c.header)
            EXPECT_EQ(header, c.header) << c.name << " / " << c.value << " / " << c.domain;
        else
            EXPECT_EQ(header, std::nullopt) << c.name << " / " << c.value << " / " << c.domain;
    }
    EXPECT_EQ(setCookieValue("a", "v", "", "2592000"), "a=v; Path=/; Secure; Max-Age=2592000");
    EXPECT_EQ(setCookieValue("a", "v", "", "1; Domain=evil.example"), std::nullopt);
}

TEST(HostTableTest, MatchesHostsWhateverTheirCase) {
    const HostTable table({{"App.Tavrine.Example", "/site/app"}, {"media.tavrine.example", "/site/media"}});
    ASSERT_NE(table.rootFor("app.tavrine.example"), nullptr);
    EXPECT_EQ(*table.rootFor("APP.TAVRINE.EXAMPLE"), "/site/app");
    EXPECT_EQ(*table.rootFor("Media.Tavrine.Example"), "/site/media");
    EXPECT_EQ(table.rootFor("tavrine.example"), nullptr);
    EXPECT_EQ(table.rootFor("app.tavrine.example.evil"), nullptr);
    EXPECT_EQ(table.hosts(), (std::vector<std::string>{"app.tavrine.example", "media.tavrine.example"}));
}

}  // namespace
}  // namespace tavrine::site
