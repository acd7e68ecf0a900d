// The folder a run keeps its saves in, on real folders: a root that is not the
// user's alone is never written into, and what dead runs left is removed while
// a live run's folder is not touched.
#include "platform/posix/run_folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <sstream>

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
    static std::size_t runFolders(const fs::path& root) {
        std::size_t found = 0;
        for (const auto& entry : fs::directory_iterator(root))
            found += entry.is_directory() && entry.path().filename().string().starts_with("run-");
        return found;
    }
    // A run that dies as a killed app does, with a file in its folder: the
    // folder it kept its saves in.
    fs::path crashedRun() {
        int pipe[2];
        if (::pipe(pipe) != 0) return {};
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            auto run = RunFolder::make(root);
            std::string path = run ? run->path().string() : std::string();
            if (run) std::ofstream(run->path() / "partial.bin") << "half a save";
            (void)!::write(pipe[1], path.data(), path.size());
            ::close(pipe[1]);
            ::kill(::getpid(), SIGKILL);
        }
        ::close(pipe[1]);
        std::string path;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) path.append(buffer, static_cast<std::size_t>(n));
        ::close(pipe[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        return path;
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
    EXPECT_EQ(runFolders(root), 2u);

    // Once the first run is gone, so is its folder; the later run is not touched.
    live.reset();
    auto third = RunFolder::make(root);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(fs::exists(next->path()));
    EXPECT_EQ(runFolders(root), 2u);
}

// A killed run's fresh root, with what it held, goes at the next start, whether
// the preferred root has become usable by then or not; a live run's stays, and
// so does anything beside it that only looks like one: a link, a folder open to
// others, a name mkdtemp does not make. A link inside a dead root is removed,
// not followed.
TEST_F(RunFolderTest, RemovesFreshRootsThatNoRunHoldsAndNothingElseBeside) {
    for (bool usableByThen : {false, true}) {
        SCOPED_TRACE(usableByThen ? "the preferred root usable by the next start" : "the preferred root still unusable");
        TearDown();
        fs::create_directories(base);
        fs::create_directory(root);
        fs::permissions(root, fs::perms(0755));

        const fs::path crashed = crashedRun();
        ASSERT_FALSE(crashed.empty());
        const fs::path deadRoot = crashed.parent_path();
        ASSERT_TRUE(fs::exists(crashed / "partial.bin"));
        const fs::path precious = base / "precious";
        fs::create_directories(precious);
        std::ofstream(precious / "keep.txt") << "not the app's";
        fs::create_directory_symlink(precious, crashed / "link");

        // What earlier builds left: a fresh root without a lock file of its own.
        const fs::path earlier = base / "saves-Old123";
        fs::create_directories(earlier / "run-abcdef" / "SAVE");
        std::ofstream(earlier / "run-abcdef" / "SAVE" / "lost.bin") << "left behind";
        for (const fs::path& folder : {earlier, earlier / "run-abcdef", earlier / "run-abcdef" / "SAVE"})
            fs::permissions(folder, fs::perms::owner_all);

        auto live = RunFolder::make(root);
        ASSERT_NE(live, nullptr);
        std::ofstream(live->path() / "open.bin") << "still being written";

        const fs::path elsewhere = base / "elsewhere";
        fs::create_directories(elsewhere / "run-abcdef");
        fs::permissions(elsewhere, fs::perms::owner_all);
        std::ofstream(elsewhere / "run-abcdef" / "kept.bin") << "reached through a link";
        fs::create_directory_symlink(elsewhere, base / "saves-Linked");
        for (const char* name : {"saves-Open12", "saves-keep", "saves-abcdefg", "other-abcdef"}) {
            fs::create_directories(base / name / "run-abcdef");
            fs::permissions(base / name, name == std::string("saves-Open12") ? fs::perms(0755) : fs::perms::owner_all);
            std::ofstream(base / name / "run-abcdef" / "kept.bin") << "not a fresh root of ours";
        }
        if (usableByThen) fs::permissions(root, fs::perms::owner_all);

        auto next = RunFolder::make(root);
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(fs::exists(deadRoot)) << deadRoot;
        EXPECT_FALSE(fs::exists(earlier));
        EXPECT_TRUE(fs::exists(precious / "keep.txt"));
        EXPECT_TRUE(fs::exists(live->path() / "open.bin"));
        EXPECT_TRUE(fs::exists(elsewhere / "run-abcdef" / "kept.bin"));
        EXPECT_TRUE(fs::is_symlink(base / "saves-Linked"));
        for (const char* name : {"saves-Open12", "saves-keep", "saves-abcdefg", "other-abcdef"})
            EXPECT_TRUE(fs::exists(base / name / "run-abcdef" / "kept.bin")) << name;
        EXPECT_EQ(next->path().parent_path() == root, usableByThen);

        // And once the live run has gone too, nothing of either is left.
        const fs::path liveRoot = live->path().parent_path();
        live.reset();
        next.reset();
        EXPECT_FALSE(fs::exists(liveRoot));
        if (!usableByThen) {
            EXPECT_EQ(entries(root), 0u);
        }
    }
}

// Only root can make a folder of another user's; one that looks like a fresh
// root of ours, dead or not, is never touched.
TEST_F(RunFolderTest, LeavesAnotherUsersFolderBesideAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    fs::create_directories(base / "saves-Other1" / "run-abcdef");
    std::ofstream(base / "saves-Other1" / "run-abcdef" / "theirs.bin") << "another user's";
    fs::permissions(base / "saves-Other1", fs::perms::owner_all);
    for (const fs::path& path : {base / "saves-Other1", base / "saves-Other1" / "run-abcdef"})
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    auto run = RunFolder::make(root);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(fs::exists(base / "saves-Other1" / "run-abcdef" / "theirs.bin"));
}

// Where flock is a POSIX record lock (NFS), an exclusive lock needs a file open
// for writing: the run's folder and the root are each locked through such a file.
class RunFolderLockTest : public RunFolderTest {
protected:
    // The access modes of this process's open descriptors of the file.
    static std::vector<int> openModesOf(const fs::path& file) {
        std::vector<int> modes;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            if (fs::read_symlink(entry.path(), error) != file) continue;
            std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
            std::string key;
            while (info >> key) {
                if (key != "flags:") continue;
                std::string octal;
                info >> octal;
                modes.push_back(std::stoi(octal, nullptr, 8) & O_ACCMODE);
            }
        }
        return modes;
    }
    // Whether someone holds the file's lock, asked through a descriptor of our own.
    static bool isLocked(const fs::path& file) {
        int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return false;
        bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return locked;
    }
    // The one regular file directly in the folder.
    static fs::path onlyFileIn(const fs::path& folder) {
        fs::path found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (fs::is_regular_file(fs::symlink_status(entry.path()))) {
                EXPECT_TRUE(found.empty()) << found << " and " << entry.path();
                found = entry.path();
            }
        return found;
    }
};

TEST_F(RunFolderLockTest, TheRunHoldsALockOnAFileInItsFolderOpenForWriting) {
    auto run = RunFolder::make(root);
    ASSERT_NE(run, nullptr);
    const fs::path lock = onlyFileIn(run->path());
    ASSERT_FALSE(lock.empty()) << "no lock file in " << run->path();
    EXPECT_TRUE(isLocked(lock));
    const std::vector<int> modes = openModesOf(lock);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_NE(modes[0], O_RDONLY);
    run.reset();
    EXPECT_TRUE(openModesOf(lock).empty());
}

TEST_F(RunFolderLockTest, RunsTakeTheirTurnsThroughAFileInTheRootOpenForWriting) {
    ASSERT_NE(RunFolder::make(root), nullptr);
    const fs::path lock = onlyFileIn(root);
    ASSERT_FALSE(lock.empty()) << "no lock file in " << root;
    int held = ::open(lock.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    auto waiting = std::async(std::launch::async, [&] { return RunFolder::make(root); });
    ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "a run started while another held the root's lock";
    // The waiting run's own descriptor of the lock file, beside ours.
    std::vector<int> modes = openModesOf(lock);
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_NE(modes[0], O_RDONLY);
    EXPECT_NE(modes[1], O_RDONLY);

    ::close(held);
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(waiting.get(), nullptr);
}

TEST_F(RunFolderTest, NoneWhenNoFolderCanBeMade) {
    std::ofstream(base / "file") << "not a folder";
    EXPECT_EQ(RunFolder::make(base / "file" / "saves"), nullptr);
}

}  // namespace
}  // namespace tavrine
