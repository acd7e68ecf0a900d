// A page saving a file through the app in the real engine: the chunks, the
// save dialog (answered through the chooser seam), the copy where the user
// chose, the temporary folder cleaned up and the toast on screen; page text
// with unpaired surrogates, save folders that are not the user's alone, and
// a file that finishes while an alert shows.
#include <unistd.h>

#include <cctype>
#include <fstream>

#include "support/app_launch.hpp"
#include "support/pick_folder.hpp"
#include "support/widgets.hpp"

namespace tavrine::engine {
namespace {

std::string sha256Of(const std::filesystem::path& file) {
    std::string bytes = readFile(file);
    g_autofree char* digest =
        g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    return digest;
}

class SavingTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        servePage(kSiteHost, "/app/index.html", readFile(pagesFolder() / "save.html"));
    }
    // Launches the app on the save page, its save dialog answered with the
    // test's folder.
    void launchSaving(gtk::DeviceOptions options) {
        chooser = std::make_shared<PickFolder>(folder);
        options.exportChooser = chooser;
        launch(std::move(options));
        ASSERT_TRUE(pageLoaded("document.title === 'save'"));
    }

    std::shared_ptr<PickFolder> chooser;
};

TEST_F(SavingTest, AFileSavedInChunksArrivesWhereTheUserChoseAndTheToastSaysSo) {
    auto chosen = folder / "chosen";
    std::filesystem::create_directories(chosen);
    auto chooser = std::make_shared<PickFolder>(chosen);
    auto options = deviceOptions();
    options.exportChooser = chooser;
    launch(options);
    ASSERT_TRUE(pageLoaded("document.title === 'save'"));
    const auto atRest = namesIn(saveFolder());  // the run's own lock file

    // 5 MiB in chunks of 768 KiB, each 1 MiB of Base64.
    ASSERT_EQ(evaluate("save('report.bin', 5 * 1024 * 1024, 768 * 1024); true"), JsValue(true))
        << "the app shows " << shownNow();
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(chooser->offered, std::vector<std::string>{"report.bin"});
    GtkWidget* toast = toasts().front();
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(toast)), "  Файл сохранён: report.bin  ");
    settle(0.3);
    EXPECT_TRUE(screenshot(GTK_WIDGET(device->window()->widget()), outputFolder() / "saved-toast.png"));

    auto copy = chosen / "report.bin";
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(std::filesystem::file_size(copy), 5u * 1024 * 1024);
    EXPECT_EQ(evaluate("window.saveDigest"), sha256Of(copy));
    EXPECT_EQ(namesIn(saveFolder()), atRest) << "the per-save folder is gone";
    EXPECT_TRUE(controller->saves.empty());
}

TEST_F(SavingTest, TheIdOfASaveThatCannotOpenReachesThePageAsPlainText) {
    // A file where the folder of the save folder should be: no private
    // folder can be made there, whoever runs the test.
    auto options = deviceOptions();
    std::ofstream(folder / "not-a-folder") << "in the way";
    options.temporaryDirectory = folder / "not-a-folder" / "saves";
    launch(options);
    EXPECT_FALSE(device->services().files->temporaryDirectory().has_value());
    ASSERT_TRUE(pageLoaded("document.title === 'save'"));

    const std::vector<std::string> ids = {
        "s1');window.pwned=true;('",
        "back\\slash\\",
        "line\nbreak\r",
        "para\u2028graph\u2029",
        "</script><b>bold</b>",
        "ёж 文字 \U0001F600",
        "",
    };
    for (const auto& id : ids) {
        evaluate("window.webkit.messageHandlers.anime.postMessage({t: 'saveStart', id: " + JsValue(id).dump() +
                 ", name: 'a.txt'}); true");
    }
    ASSERT_TRUE(waitFor([&] { return evaluate("window.failedIds.length") == JsValue(ids.size()); }));
    EXPECT_EQ(evaluate("window.failedIds"), JsValue(ids));
    EXPECT_EQ(evaluate("typeof window.pwned"), "undefined");
    EXPECT_TRUE(controller->saves.empty());
}

// A page string with an unpaired surrogate (an emoji cut in half by the page's
// own slicing) is carried as it is: in a file name it becomes U+FFFD, and the
// failure callback hands the page back the very id it sent.
TEST_F(SavingTest, AnUnpairedSurrogateInASaveNameOrIdGoesThroughTheWholeApp) {
    ASSERT_NO_FATAL_FAILURE(launchSaving(deviceOptions()));

    ASSERT_EQ(evaluate("save('clip\\ud83d.bin', 48 * 1024, 16 * 1024); true"), JsValue(true))
        << "the app shows " << shownNow();
    ASSERT_TRUE(toastShows("Файл сохранён: clip\uFFFD.bin"));
    EXPECT_EQ(chooser->offered, std::vector<std::string>{"clip\uFFFD.bin"});
    EXPECT_EQ(evaluate("window.saveDigest"), JsValue(sha256Of(folder / "clip\uFFFD.bin")));

    // A name longer than a file name may be: the save cannot open.
    evaluate(
        "window.webkit.messageHandlers.anime.postMessage("
        "{t: 'saveStart', id: 's\\ud800\\ude00\\udc00x', name: 'n'.repeat(300)}); true");
    ASSERT_TRUE(waitFor([&] { return evaluate("window.failedIds.length") == JsValue(1); }));
    EXPECT_EQ(evaluate("window.failedIds[0] === 's\\ud800\\ude00\\udc00x'"), JsValue(true));
}

// A save folder made first by someone else, open to everyone, or a link, is
// never written into: the app makes a private one of its own beside it.
class ForeignSaveFolderTest : public SavingTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ForeignSaveFolderTest, IsNeverWrittenInto) {
    const auto saves = folder / "saves", elsewhere = folder / "elsewhere";
    if (GetParam() == "another user's") {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
        std::filesystem::create_directory(saves);
        ASSERT_EQ(::chown(saves.c_str(), 65534, 65534), 0);
    } else if (GetParam() == "open to everyone") {
        std::filesystem::create_directory(saves);
        std::filesystem::permissions(saves, std::filesystem::perms::all);
    } else {
        std::filesystem::create_directory(elsewhere);
        std::filesystem::permissions(elsewhere, std::filesystem::perms::owner_all);
        std::filesystem::create_directory_symlink(elsewhere, saves);
    }
    auto options = deviceOptions();
    options.temporaryDirectory = saves;
    ASSERT_NO_FATAL_FAILURE(launchSaving(options));

    ASSERT_EQ(evaluate("save('private.bin', 48 * 1024, 16 * 1024); true"), JsValue(true))
        << "the app shows " << shownNow();
    ASSERT_TRUE(toastShows("Файл сохранён: private.bin"));
    EXPECT_EQ(std::filesystem::file_size(folder / "private.bin"), 48u * 1024);
    const auto used = saveFolder().parent_path();
    EXPECT_EQ(used.parent_path(), folder);
    EXPECT_NE(used, saves);
    for (const auto& untouched : {saves, elsewhere}) {
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(untouched))) continue;
        EXPECT_TRUE(std::filesystem::is_empty(untouched)) << untouched;
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, ForeignSaveFolderTest,
                         ::testing::Values("another user's", "open to everyone", "a link"), [](const auto& info) {
                             std::string name = info.param;
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

// The update offer is on screen when a download finishes: the file waits, and
// its save dialog opens once the alert has closed.
TEST_F(SavingTest, AFileFinishedWhileAnAlertShowsWaitsForItToClose) {
    servePage(kSiteHost, "/api/app/ipa", R"({"versionCode": 999999999, "url": "/files/tavrine.ipa"})");
    ASSERT_NO_FATAL_FAILURE(launchSaving(deviceOptions()));
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    const auto atRest = namesIn(saveFolder());

    ASSERT_EQ(evaluate("save('waited.bin', 48 * 1024, 16 * 1024); true"), JsValue(true))
        << "the app shows " << shownNow();
    ASSERT_TRUE(waitFor([&] { return controller->pendingExports.size() == 1; })) << "the app shows " << shownNow();
    settle(0.5);
    EXPECT_TRUE(chooser->offered.empty());
    EXPECT_TRUE(toasts().empty()) << "no toast";
    ASSERT_TRUE(std::filesystem::exists(controller->pendingExports.front()));

    g_signal_emit_by_name(buttonTitled(alert(), "Позже"), "clicked");
    ASSERT_TRUE(toastShows("Файл сохранён: waited.bin"));
    EXPECT_EQ(chooser->offered, std::vector<std::string>{"waited.bin"});
    EXPECT_EQ(evaluate("window.saveDigest"), JsValue(sha256Of(folder / "waited.bin")));
    EXPECT_EQ(namesIn(saveFolder()), atRest);
}

}  // namespace
}  // namespace tavrine::engine
