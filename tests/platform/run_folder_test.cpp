// The folder a run keeps its saves in, on real folders: a root that is not the
// user's alone is never written into, and what dead runs left is removed while
// a live run's folder is not touched.
#include "platform/posix/run_folder.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>

namespace tavrine {
namespace {

namespace fs = std::filesystem;

class RunFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavrine-run-folder-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base = pattern;
        root = base / "saves";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    static unsigned mode(const fs::path& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    }
    static std::size_t entries(const fs::path& folder) {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    // Every path under base with its size, links not followed.
    std::map<fs::path, std::uintmax_t> everything() const {
        std::map<fs::path, std::uintmax_t> found;
        for (const auto& entry : fs::recursive_directory_iterator(base))
            found[entry.path()] = entry.is_regular_file() ? entry.file_size() : 0;
        return found;
    }
    // The run's folder lies in a fresh private root beside `root`, which goes
    // with the run; nothing else under base changed.
    void expectAFreshRootBeside() {
        const auto before = everything();
        auto run = RunFolder::make(root);
        ASSERT_NE(run, nullptr);
        const fs::path fresh = run->path().parent_path();
        EXPECT_EQ(fresh.parent_path(), base);
        EXPECT_TRUE(fresh.filename().string().starts_with("saves-")) << fresh;
        EXPECT_EQ(mode(fresh), 0700u);
        std::ofstream(run->path() / "a.bin") << "saved";
        auto after = everything();
        std::erase_if(after, [&](const auto& entry) { return entry.first.string().starts_with(fresh.string()); });
        EXPECT_EQ(after, before);

        run.reset();
        EXPECT_FALSE(fs::exists(fresh)) << "a fresh root goes with its run";
    }

    fs::path base, root;
};

TEST_F(RunFolderTest, MakesAPrivateRootWithAFolderOfItsOwnThatGoesWithTheRun) {
    const mode_t before = ::umask(0);  // whatever the umask, both are 0700
    auto run = RunFolder::make(root);
    ::umask(before);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->path().parent_path(), root);
    EXPECT_TRUE(run->path().filename().string().starts_with("run-"));
    EXPECT_EQ(mode(root), 0700u);
    EXPECT_EQ(mode(run->path()), 0700u);

    const fs::path folder = run->path();
    fs::create_directories(folder / "SAVE");
    std::ofstream(folder / "SAVE" / "a.bin") << "left open";
    run.reset();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(root));
}

TEST_F(RunFolderTest, NeverWritesIntoARootThatIsNotTheUsersAlone) {
    const fs::path elsewhere = base / "elsewhere";
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"open to everyone", [&] { fs::create_directory(root), fs::permissions(root, fs::perms::all); }},
        {"readable by others", [&] { fs::create_directory(root), fs::permissions(root, fs::perms(0755)); }},
        {"a link to a private folder",
         [&] {
             fs::create_directory(elsewhere), fs::permissions(elsewhere, fs::perms::owner_all);
             fs::create_directory_symlink(elsewhere, root);
         }},
        {"a file in the way", [&] { std::ofstream(root) << "in the way"; }},
    };
    for (const auto& [what, makeRoot] : cases) {
        SCOPED_TRACE(what);
        TearDown();
        fs::create_directories(base);
        makeRoot();
        expectAFreshRootBeside();
    }
}

// Made first by another user, the folder could be read by that user; only
// root can make one for the test, and root must not write into it either.
TEST_F(RunFolderTest, NeverWritesIntoAnotherUsersRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    fs::create_directory(root);
    fs::permissions(root, fs::perms::owner_all);
    ASSERT_EQ(::chown(root.c_str(), 65534, 65534), 0);
    expectAFreshRootBeside();
}

TEST_F(RunFolderTest, RemovesWhatDeadRunsLeftAndNeverALiveRunsFolder) {
    auto live = RunFolder::make(root);
    ASSERT_NE(live, nullptr);
    fs::create_directories(live->path() / "SAVE");
    std::ofstream(live->path() / "SAVE" / "open.bin") << "still being written";
    for (const char* dead : {"run-crashed", "run-failedStart"}) {
        fs::create_directories(root / dead / "SAVE");
        std::ofstream(root / dead / "SAVE" / "lost.bin") << "left behind";
    }

    auto next = RunFolder::make(root);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(fs::exists(root / "run-crashed"));
    EXPECT_FALSE(fs::exists(root / "run-failedStart"));
    EXPECT_TRUE(fs::exists(live->path() / "SAVE" / "open.bin"));
    EXPECT_EQ(entries(root), 2u);

    // Once the first run is gone, so is its folder; the later run is not touched.
    live.reset();
    auto third = RunFolder::make(root);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(fs::exists(next->path()));
    EXPECT_EQ(entries(root), 2u);
}

TEST_F(RunFolderTest, NoneWhenNoFolderCanBeMade) {
    std::ofstream(base / "file") << "not a folder";
    EXPECT_EQ(RunFolder::make(base / "file" / "saves"), nullptr);
}

}  // namespace
}  // namespace tavrine
