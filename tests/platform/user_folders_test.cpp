// The user's base folders by the XDG rules, which ignore a relative value: the
// app's data must not land wherever it happened to be started from.
#include "platform/posix/user_folders.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include "platform/posix/run_folder.hpp"

namespace tavrine {
namespace {

namespace fs = std::filesystem;

// Gives each test a temporary home and makes a sibling folder the current one, so a relative path
// that got used would show up there. Environment and current folder belong to the whole process,
// so TearDown restores both for the tests that follow. The XDG variables keep their inherited
// values until a test sets them.
class UserFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A variable that was unset gets no entry in saved_, which is how TearDown knows to unset
        // it again instead of leaving it empty.
        for (const char* name : kVariables)
            if (const char* value = std::getenv(name)) saved_[name] = value;
        std::string pattern = (fs::temp_directory_path() / "tavrine-user-folders-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base = pattern;
        home = base / "home";
        started = base / "started-here";
        fs::create_directories(home);
        fs::create_directories(started);
        previous_ = fs::current_path();
        fs::current_path(started);
        ::setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override {
        // Step out of the test's folder before deleting it, since the current folder lies under
        // base.
        fs::current_path(previous_);
        for (const char* name : kVariables) {
            if (auto found = saved_.find(name); found != saved_.end())
                ::setenv(name, found->second.c_str(), 1);
            else
                ::unsetenv(name);
        }
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    // No value removes the variable, while an empty string leaves it set but empty; the cases
    // below need both.
    static void set(const char* name, std::optional<std::string> value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    // A test that changes another variable must add it here, or the change leaks into later tests.
    static constexpr const char* kVariables[] = {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};
    fs::path base, home, started;

private:
    std::map<std::string, std::string> saved_;
    fs::path previous_;
};

TEST_F(UserFoldersTest, TakesOnlyAnAbsoluteValue) {
    const fs::path absolute = base / "elsewhere";
    const struct {
        std::optional<std::string> value;
        fs::path cache, data;
    } cases[] = {
        {absolute.string(), absolute, absolute},
        {"relative/cache", home / ".cache", home / ".local/share"},
        {"./cache", home / ".cache", home / ".local/share"},
        {"", home / ".cache", home / ".local/share"},
        {std::nullopt, home / ".cache", home / ".local/share"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        set("XDG_CACHE_HOME", c.value);
        set("XDG_DATA_HOME", c.value);
        EXPECT_EQ(userCacheFolder(), c.cache);
        EXPECT_EQ(userDataFolder(), c.data);
    }
}

// The save folder of a run started with a relative $XDG_CACHE_HOME lies in the
// home folder's cache, and nothing is made where the app was started.
TEST_F(UserFoldersTest, NoSaveFolderWhereTheAppWasStarted) {
    set("XDG_CACHE_HOME", "cache");
    auto run = RunFolder::make(userCacheFolder() / "tavrine" / "saves");
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->path().is_absolute());
    EXPECT_EQ(run->path().parent_path(), home / ".cache" / "tavrine" / "saves");
    // Had the value "cache" been used as it is, it would have resolved against the current folder
    // and left started/cache behind.
    EXPECT_TRUE(fs::is_empty(started));
}

}  // namespace
}  // namespace tavrine
