#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>

#include "saving/saving_fixture.hpp"

namespace tavrine::test {
namespace {

namespace fs = std::filesystem;
using Saves = SavingFixture;

const std::string kFailed = "Не удалось сохранить файл";

std::string callbackFor(const std::string& id) {
    return "window.__animeSaveFailed && window.__animeSaveFailed('" + id + "')";
}

TEST_F(Saves, StartOpensAnEmptyFileInAFreshUpperCaseUuidFolder) {
    start("s1", "a/b:c?.txt");
    const fs::path url = fileOf("s1");
    EXPECT_EQ(url.parent_path().parent_path(), tmp());
    EXPECT_TRUE(std::regex_match(url.parent_path().filename().string(),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
    EXPECT_EQ(url.filename(), "a_b_c_.txt");
    EXPECT_TRUE(fs::is_regular_file(url));
    EXPECT_EQ(fs::file_size(url), 0u);
    EXPECT_TRUE(failureCallbacks().empty());
}

TEST_F(Saves, ChunksAppendAndASuccessfulEndOffersTheFile) {
    start("s1", "a/b:c?.txt");
    const fs::path url = fileOf("s1");
    chunk("s1", "Zm9v");
    chunk("s1", "");
    chunk("s1", "YmFy");
    end("s1", true);

    EXPECT_TRUE(controller->saves.empty());
    ASSERT_TRUE(device.presenter->picker);
    EXPECT_EQ(device.presenter->picker->urls, std::vector<fs::path>{url});
    EXPECT_TRUE(device.presenter->picker->asCopy);
    EXPECT_EQ(contentsOf(url), "foobar");
    EXPECT_TRUE(toasts().empty());
}

// Sizes that end in each padding form, and an odd size across many chunks of
// uneven length, arrive byte for byte.
TEST_F(Saves, SavedBytesEqualThePages) {
    struct Case {
        std::size_t size;
        std::size_t chunkBytes;  // a multiple of 3 except for the last chunk
    };
    for (Case c : {Case{0, 3}, Case{1, 3}, Case{2, 3}, Case{3, 3}, Case{100'003, 3 * 1337}}) {
        std::string bytes(c.size, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 + i / 251);

        start("s", "data.bin");
        for (std::size_t at = 0; at < bytes.size(); at += c.chunkBytes)
            chunk("s", base64(std::string_view(bytes).substr(at, c.chunkBytes)));
        end("s", true);

        ASSERT_FALSE(offered().empty()) << c.size;
        EXPECT_EQ(sha256OfFile(offered()), sha256(bytes)) << c.size;
        device.presenter->cancelExport();
    }
}

TEST_F(Saves, TwoSavesOfTheSameNameInterleaveInTheirOwnFolders) {
    start("a", "same.txt");
    start("b", "same.txt");
    EXPECT_NE(fileOf("a").parent_path(), fileOf("b").parent_path());
    chunk("a", "YWFh");
    chunk("b", "YmJi");
    chunk("a", "QUFB");
    chunk("b", "QkJC");
    end("a", true);
    end("b", true);

    EXPECT_EQ(contentsOf(offered()), "aaaAAA");
    device.presenter->cancelExport();
    EXPECT_EQ(contentsOf(offered()), "bbbBBB");
}

TEST_F(Saves, AStartUnderAnOpenIdReplacesItsSave) {
    start("s", "one.txt");
    const fs::path first = fileOf("s");
    start("s", "two.txt");
    chunk("s", "Zm9v");
    end("s", true);

    EXPECT_EQ(offered().filename(), "two.txt");
    EXPECT_EQ(contentsOf(offered()), "foo");
    // The replaced save is dropped as it stood, its folder left in place.
    EXPECT_TRUE(fs::is_regular_file(first));
    EXPECT_EQ(fs::file_size(first), 0u);
}

TEST_F(Saves, MissingOrMistypedFieldsTakeTheirDefaults) {
    post({{"t", "saveStart"}, {"id", 5}});
    ASSERT_EQ(controller->saves.count(""), 1u);
    EXPECT_EQ(fileOf("").filename(), "file");

    post({{"t", "chunk"}, {"data", "Zm9v"}});         // no id: dropped, even with a save under ""
    post({{"t", "chunk"}, {"id", ""}});               // no data: dropped
    post({{"t", "chunk"}, {"id", ""}, {"data", 7}});  // data not text: dropped
    post({{"t", "chunk"}, {"id", ""}, {"data", "YmFy"}});
    post({{"t", "saveEnd"}, {"ok", 1}});  // no id: ends the save under ""

    EXPECT_EQ(contentsOf(offered()), "bar");
}

TEST_F(Saves, AnEndThatIsNotOkDeletesTheFolderAndSaysSo) {
    const std::pair<const char*, JsValue> ends[] = {
        {"ok false", {{"t", "saveEnd"}, {"id", "s"}, {"ok", false}}},
        {"ok missing", {{"t", "saveEnd"}, {"id", "s"}}},
        {"ok not Boolean", {{"t", "saveEnd"}, {"id", "s"}, {"ok", "yes"}}},
    };
    for (const auto& [what, message] : ends) {
        start("s", "a.txt");
        const fs::path folder = fileOf("s").parent_path();
        chunk("s", "Zm9v");
        post(message);
        EXPECT_FALSE(fs::exists(folder)) << what;
        EXPECT_FALSE(device.presenter->picker) << what;
        EXPECT_TRUE(controller->saves.empty()) << what;
        EXPECT_EQ(lastToast(), kFailed) << what;
    }
    EXPECT_EQ(toasts().size(), 3u);
}

// The page's engine process died: nothing will ever end its saves.
TEST_F(Saves, SavesOfAPageWhoseProcessDiedEndAsFailedAndLeaveNothing) {
    start("s1", "a.txt");
    start("s2", "b.txt");
    chunk("s1", "Zm9v");
    const fs::path first = fileOf("s1").parent_path(), second = fileOf("s2").parent_path();
    web().terminateContentProcess();

    EXPECT_TRUE(controller->saves.empty());
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(toasts(), std::vector<std::string>{kFailed}) << "one word for the saves that failed together";
    // The reloaded page's messages for the old ids change nothing.
    chunk("s1", "YmFy");
    end("s1", true);
    EXPECT_FALSE(device.presenter->picker);
    EXPECT_TRUE(failureCallbacks().empty());

    // With no save open, a death shows no toast.
    web().terminateContentProcess();
    EXPECT_EQ(toasts().size(), 1u);
}

TEST_F(Saves, MessagesForAnIdThatIsNotOpenChangeNothing) {
    start("s", "a.txt");
    chunk("other", "Zm9v");
    chunk("other", "not base64!");
    end("other", false);
    end("never", true);
    chunk("s", "YmFy");
    end("s", false);
    end("s", false);  // a second end for the same id
    end("s", true);

    EXPECT_EQ(toasts(), std::vector<std::string>{kFailed});
    EXPECT_FALSE(device.presenter->picker);
    EXPECT_TRUE(failureCallbacks().empty());
}

// A save that lost bytes must not be exported as if it were whole.
TEST_F(Saves, ASaveThatLostBytesEndsAsFailedEvenWhenThePageSaysOk) {
    const std::pair<const char*, std::function<void()>> damages[] = {
        {"a chunk with a line break", [this] { chunk("s", "Zm9v\nYmFy"); }},
        {"a chunk that is not whole groups", [this] { chunk("s", "Zm9vY"); }},
        {"a write that fails",
         [this] {
             device.files->writesBeforeFailure = device.files->writes;
             chunk("s", "YmFy");
             device.files->writesBeforeFailure.reset();
         }},
        // Write-back errors of network and FUSE file systems first show at close.
        {"a close that fails", [this] { device.files->failClose = true; }},
    };
    for (const auto& [what, damage] : damages) {
        start("s", "a.txt");
        const fs::path folder = fileOf("s").parent_path();
        chunk("s", "Zm9v");
        damage();
        chunk("s", "YmF6");
        end("s", true);
        device.files->failClose = false;

        EXPECT_FALSE(device.presenter->picker) << what;
        EXPECT_FALSE(fs::exists(folder)) << what;
        EXPECT_EQ(lastToast(), kFailed) << what;
    }
}

TEST_F(Saves, ASaveThatCannotBeOpenedCallsThePageBackOnce) {
    struct Case {
        const char* what;
        bool sim::SimFileSystem::*fault;
        bool folderLeft;  // what the start made is not taken back
    };
    const Case cases[] = {
        {"no folder only this user can reach", &sim::SimFileSystem::noTemporaryDirectory, false},
        {"folder cannot be created", &sim::SimFileSystem::failCreateDirectory, false},
        {"file cannot be created", &sim::SimFileSystem::failCreateFile, true},
        {"file cannot be opened", &sim::SimFileSystem::failOpen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.engine->webView->evaluated.clear();
        fs::remove_all(tmp());
        fs::create_directory(tmp());
        (*device.files).*c.fault = true;

        start("s0abc123", "a.txt");
        (*device.files).*c.fault = false;
        EXPECT_EQ(failureCallbacks(), std::vector<std::string>{callbackFor("s0abc123")});
        EXPECT_TRUE(controller->saves.empty());
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp()), fs::directory_iterator()), c.folderLeft ? 1 : 0);

        chunk("s0abc123", "Zm9v");
        end("s0abc123", true);
        EXPECT_FALSE(device.presenter->picker);
        EXPECT_TRUE(toasts().empty());
        EXPECT_EQ(failureCallbacks().size(), 1u);
    }
}

TEST_F(Saves, AFolderThatCannotBeDeletedStillEndsWithTheToast) {
    start("s", "a.txt");
    const fs::path folder = fileOf("s").parent_path();
    device.files->failRemove = true;
    end("s", false);
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_EQ(toasts(), std::vector<std::string>{kFailed});
}

// Whatever the page calls the file, the save touches nothing but its own
// folder and the one file in it; a name the file system cannot take ends in
// the page callback.
TEST_F(Saves, HostileNamesStayInsideTheSaveFolder) {
    struct Case {
        std::string name;
        std::optional<std::string> saved;  // none: the file system refuses the name
    };
    const Case cases[] = {
        {".", "_"},
        {"..", "__"},
        {"/", "_"},
        {"//", "__"},
        {"\\\\", "__"},
        {"/\\/\\", "____"},
        {"../x", ".._x"},
        {"..\\..\\x", ".._.._x"},
        {"/etc/passwd", "_etc_passwd"},
        {"?*:|<>\"", "_______"},
        {"", "file"},
        {std::string(255, 'a'), std::string(255, 'a')},
        {"\x01\x1f\n\t\x7f", "\x01\x1f\n\t\x7f"},
        {"\u202Egpj.exe", "\u202Egpj.exe"},
        {std::string(256, 'a'), std::nullopt},
        {std::string(128, 'a') + std::string(64, '/') + std::string(64, 'b'), std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {std::string("\0", 1), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.name));
        device.engine->webView->evaluated.clear();
        const auto before = everything();

        start("s", c.name);

        std::set<fs::path> added;
        for (auto& entry : everything())
            if (!before.count(entry)) added.insert(entry);
        if (!c.saved) {
            EXPECT_EQ(failureCallbacks(), std::vector<std::string>{callbackFor("s")});
            EXPECT_TRUE(controller->saves.empty());
            // At most the empty per-save folder stays behind.
            ASSERT_LE(added.size(), 1u);
            if (!added.empty()) {
                EXPECT_EQ(added.begin()->parent_path(), "tmp");
                EXPECT_TRUE(fs::is_empty(device.files->root() / *added.begin()));
            }
            continue;
        }
        ASSERT_EQ(added.size(), 2u);
        const fs::path folder = *added.begin();
        EXPECT_EQ(folder.parent_path(), "tmp");
        EXPECT_EQ(*std::next(added.begin()), folder / *c.saved);

        chunk("s", "Zm9v");
        end("s", true);
        EXPECT_EQ(offered(), device.files->root() / folder / *c.saved);
        const fs::path picked = pickInto();
        EXPECT_EQ(contentsOf(picked / *c.saved), "foo");
        EXPECT_FALSE(fs::exists(device.files->root() / folder));
        EXPECT_EQ(lastToast(), "Файл сохранён: " + *c.saved);
        fs::remove(picked / *c.saved);
    }
}

}  // namespace
}  // namespace tavrine::test
