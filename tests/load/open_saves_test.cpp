// Many saves open at once, through the dispatcher as the site's page sends
// them, on real files: a thousand with their chunks interleaved, and saves
// that find no file descriptor left.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

#include "platform/posix/open_file_limit.hpp"
#include "saving/saving_fixture.hpp"

namespace tavrine::test {
namespace {

rlimit openFileLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit;
}

// Lowers the soft limit on open descriptors for one test and puts the
// process's own limit back afterwards (lowering the soft limit is reversible).
class SoftLimit {
public:
    explicit SoftLimit(rlim_t soft) : saved_(openFileLimit()) {
        rlimit lowered{std::min(soft, saved_.rlim_max), saved_.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~SoftLimit() { restore(); }
    SoftLimit(const SoftLimit&) = delete;
    SoftLimit& operator=(const SoftLimit&) = delete;
    void restore() { setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_;
};

// Descriptors held for a test, as the rest of a running app holds them.
class HeldDescriptors {
public:
    explicit HeldDescriptors(int count) {
        for (int i = 0; i < count; ++i) fds_.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    }
    ~HeldDescriptors() {
        for (int fd : fds_) ::close(fd);
    }
    HeldDescriptors(const HeldDescriptors&) = delete;
    HeldDescriptors& operator=(const HeldDescriptors&) = delete;
    bool allOpen() const {
        return std::ranges::none_of(fds_, [](int fd) { return fd < 0; });
    }

private:
    std::vector<int> fds_;
};

// The number the next open would get.
int lowestFreeDescriptor() {
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return fd;
}

// What desktop sessions start programs with.
constexpr rlim_t kSessionSoftLimit = 1024;
// A little more than the app on the real engine holds at rest (sockets to
// WebKit's processes and the display, event descriptors): tavrine-demo with its
// page loaded had 44 in /proc/PID/fd.
constexpr int kAppDescriptorsAtRest = 64;

TEST(OpenFileLimit, TheSoftLimitRisesToTheHardLimit) {
    SoftLimit low(64);
    ASSERT_TRUE(raiseOpenFileLimit());
    rlimit now = openFileLimit();
    EXPECT_EQ(now.rlim_cur, now.rlim_max);
}

// One save's bytes, cut into chunks of random sizes.
struct PlannedSave {
    std::string id;
    std::string name;
    std::string bytes;
    std::vector<std::string> chunks;  // Base64, in file order
    std::size_t sent = 0;
};

std::vector<PlannedSave> planSaves(int count, std::mt19937& random) {
    std::vector<PlannedSave> saves(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        PlannedSave& save = saves[static_cast<std::size_t>(i)];
        char name[32];
        std::snprintf(name, sizeof name, "save-%04d.bin", i);
        save.id = std::string("s").append(std::to_string(i));
        save.name = name;
        // Distinct content: the save's number first, then random bytes.
        save.bytes = name;
        save.bytes.resize(save.bytes.size() + random() % 12000);
        for (std::size_t at = std::string_view(name).size(); at < save.bytes.size(); ++at)
            save.bytes[at] = static_cast<char>(random());
        // Chunks of 1 to 3000 bytes: two in three end in Base64 padding.
        for (std::size_t at = 0; at < save.bytes.size();) {
            std::size_t size = std::min<std::size_t>(1 + random() % 3000, save.bytes.size() - at);
            save.chunks.push_back(base64(std::string_view(save.bytes).substr(at, size)));
            at += size;
        }
    }
    return saves;
}

// Which save sends its next chunk, message by message.
enum class Interleaving { roundRobin, shuffled };

std::vector<std::size_t> chunkOrder(const std::vector<PlannedSave>& saves, Interleaving interleaving,
                                    std::mt19937& random) {
    std::vector<std::size_t> order;
    for (std::size_t round = 0;; ++round) {
        std::size_t before = order.size();
        for (std::size_t i = 0; i < saves.size(); ++i)
            if (round < saves[i].chunks.size()) order.push_back(i);
        if (order.size() == before) break;
    }
    if (interleaving == Interleaving::shuffled) std::shuffle(order.begin(), order.end(), random);
    return order;
}

class ManySaves : public SavingFixture, public ::testing::WithParamInterface<Interleaving> {};

TEST_P(ManySaves, AThousandSavesOpenAtOnceEachEndByteExact) {
    constexpr int kSaves = 1000;
    // The limit as a desktop session sets it, raised as the programs raise it,
    // with the descriptors the rest of the app holds.
    if (openFileLimit().rlim_max < kSaves + kAppDescriptorsAtRest + 64)
        GTEST_SKIP() << "the hard limit on open files here is " << openFileLimit().rlim_max;
    SoftLimit session(kSessionSoftLimit);
    ASSERT_TRUE(raiseOpenFileLimit());
    HeldDescriptors app(kAppDescriptorsAtRest);
    ASSERT_TRUE(app.allOpen());

    std::mt19937 random(20261213);
    auto saves = planSaves(kSaves, random);
    for (const auto& save : saves) start(save.id, save.name);
    ASSERT_EQ(controller->saves.size(), static_cast<std::size_t>(kSaves));
    ASSERT_TRUE(failureCallbacks().empty());

    for (std::size_t i : chunkOrder(saves, GetParam(), random)) {
        PlannedSave& save = saves[i];
        chunk(save.id, save.chunks[save.sent++]);
    }

    std::vector<std::size_t> endOrder(saves.size());
    for (std::size_t i = 0; i < endOrder.size(); ++i) endOrder[i] = i;
    std::shuffle(endOrder.begin(), endOrder.end(), random);
    for (std::size_t i : endOrder) end(saves[i].id, true);
    EXPECT_TRUE(controller->saves.empty());

    // Each finished file is offered in turn, in the order the saves ended.
    std::map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < saves.size(); ++i) byName[saves[i].name] = i;
    std::vector<std::size_t> offeredOrder;
    while (!offered().empty()) {
        auto file = offered();
        auto found = byName.find(file.filename().string());
        ASSERT_NE(found, byName.end()) << file;
        EXPECT_TRUE(contentsOf(file) == saves[found->second].bytes) << file;
        offeredOrder.push_back(found->second);
        device.presenter->cancelExport();
    }
    EXPECT_EQ(offeredOrder, endOrder);
    EXPECT_TRUE(std::filesystem::is_empty(tmp())) << "every per-save folder is gone";
}

INSTANTIATE_TEST_SUITE_P(Chunks, ManySaves, ::testing::Values(Interleaving::roundRobin, Interleaving::shuffled),
                         [](const auto& info) {
                             return info.param == Interleaving::roundRobin ? "RoundRobin" : "Shuffled";
                         });

class OutOfDescriptors : public SavingFixture {};

// A page may open saves until the process has no descriptor left. The save
// that finds none fails to the page and is not registered; the saves already
// open keep working, and once one ends its descriptor serves a new save.
TEST_F(OutOfDescriptors, TheSaveThatFindsNoneFailsToThePageAndTheOthersCarryOn) {
    // A whole save first, and the first chunk of the next, while descriptors
    // are plenty: UBSan's check of a virtual call needs descriptors of its own
    // the first time it meets a type, and reports a false fault without them.
    start("warm-up", "w.bin");
    chunk("warm-up", base64("w"));
    end("warm-up", true);
    device.presenter->cancelExport();
    start("s0", "a.bin");
    chunk("s0", base64("first "));
    // Room for a few dozen saves above what the process holds now.
    SoftLimit low(static_cast<rlim_t>(lowestFreeDescriptor()) + 32);

    int opened = 1;
    while (opened < 100) {
        const std::string id = "s" + std::to_string(opened);
        start(id, "a.bin");
        if (!controller->saves.contains(id)) break;
        ++opened;
    }
    ASSERT_GT(opened, 1);
    ASSERT_LT(opened, 100) << "the lowered limit never bit";
    const std::string failed = "s" + std::to_string(opened);
    EXPECT_EQ(failureCallbacks(),
              std::vector<std::string>{"window.__animeSaveFailed && window.__animeSaveFailed('" + failed + "')"});

    chunk("s0", base64("save"));
    end("s0", true);
    start("again", "b.bin");
    EXPECT_TRUE(controller->saves.contains("again")) << "the descriptor of the ended save serves the next one";
    EXPECT_EQ(failureCallbacks().size(), 1u);

    low.restore();
    EXPECT_EQ(contentsOf(offered()), "first save");
}

}  // namespace
}  // namespace tavrine::test
