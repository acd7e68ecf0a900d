// The app on the real device meeting real faults of the kernel and the
// network: a full disk (under a save, and under the copy to the place the
// user chose), a read-only one, a manifest that never comes and a site that
// resets its connections.
#include <chrono>

#include "support/app_launch.hpp"
#include "support/faulty_folders.hpp"
#include "support/pick_folder.hpp"
#include "support/widgets.hpp"

namespace tavrine::engine {
namespace {

using Clock = std::chrono::steady_clock;

class FaultTest : public AppTest {
protected:
    // The server outlives the test; what it diverts must not.
    void TearDown() override {
        if (site) {
            site->divert(kSiteHost, "/api/app/ipa", "");
            site->divert(kSiteHost, "/app", "");
        }
        AppTest::TearDown();
    }
    void launchOnSavePage(const std::filesystem::path& temporary) {
        servePage(kSiteHost, "/app/index.html", readFile(pagesFolder() / "save.html"));
        chooser = std::make_shared<PickFolder>(folder);
        auto options = deviceOptions();
        options.temporaryDirectory = temporary;
        options.exportChooser = chooser;
        launch(options);
        ASSERT_TRUE(pageLoaded("document.title === 'save'"));
    }
    std::shared_ptr<PickFolder> chooser;
};

class DiskFaultTest : public FaultTest {
protected:
    // The folders only exist where mounting is allowed (root, as here and in
    // CI); without them these tests cannot make their fault.
    void SetUp() override {
        FaultTest::SetUp();
        if (HasFatalFailure()) return;
        if (!faultyFolders().unavailable.empty())
            GTEST_SKIP() << "no file systems to break (" << faultyFolders().unavailable
                         << "); run as root to mount them";
    }
};

// The disk fills up in the middle of the file: the save lost bytes, so it must
// fail, never be offered as saved, and give its space back.
TEST_F(DiskFaultTest, ASaveThatFillsTheDiskFailsAndFreesItsSpace) {
    const auto disk = faultyFolders().full;
    ASSERT_NO_FATAL_FAILURE(launchOnSavePage(disk));
    const auto atRest = namesIn(saveFolder());  // the run's own lock file

    // 1 MiB on a 256 KiB disk.
    ASSERT_EQ(evaluate("save('big.bin', 1024 * 1024, 64 * 1024); true"), JsValue(true))
        << "the app shows " << shownNow();
    ASSERT_TRUE(toastShows("Не удалось сохранить файл"));
    EXPECT_TRUE(chooser->offered.empty());
    EXPECT_EQ(namesIn(saveFolder()), atRest) << "the per-save folder is gone";
    EXPECT_TRUE(controller->saves.empty());

    // The same disk takes a file that fits: it was the lack of space that failed.
    ASSERT_EQ(evaluate("save('small.bin', 64 * 1024, 16 * 1024); true"), JsValue(true))
        << "the app shows " << shownNow();
    ASSERT_TRUE(toastShows("Файл сохранён: small.bin"));
    EXPECT_EQ(chooser->offered, std::vector<std::string>{"small.bin"});
    EXPECT_EQ(std::filesystem::file_size(folder / "small.bin"), 64u * 1024);
}

// The disk the user chose fills up in the middle of the copy: nothing was
// saved, and the user must not believe otherwise. What the copy began there
// goes, and so does the temporary copy.
TEST_F(DiskFaultTest, ACopyThatFillsTheChosenDiskIsAFailedSave) {
    servePage(kSiteHost, "/app/index.html", readFile(pagesFolder() / "save.html"));
    chooser = std::make_shared<PickFolder>(faultyFolders().full);
    auto options = deviceOptions();
    options.exportChooser = chooser;
    launch(options);
    ASSERT_TRUE(pageLoaded("document.title === 'save'"));
    // What an earlier test's saves left on that disk: their root's lock file.
    const auto chosenAtRest = namesIn(faultyFolders().full), atRest = namesIn(saveFolder());

    // 1 MiB onto a 256 KiB disk.
    ASSERT_EQ(evaluate("save('big.bin', 1024 * 1024, 64 * 1024); true"), JsValue(true))
        << "the app shows " << shownNow();
    ASSERT_TRUE(toastShows("Не удалось сохранить файл"));
    EXPECT_EQ(chooser->offered, std::vector<std::string>{"big.bin"});
    EXPECT_EQ(namesIn(faultyFolders().full), chosenAtRest) << "no part of the file is left there";
    EXPECT_EQ(namesIn(saveFolder()), atRest) << "the per-save folder is gone";
    EXPECT_TRUE(controller->exporting.empty());
    EXPECT_EQ(toasts().size(), 1u) << "only the failure toast";
}

// The kernel refuses every change to a read-only file system, root or not, so
// no folder for saves can be made: the page hears of it through its callback.
TEST_F(DiskFaultTest, ASaveOnAReadOnlyDiskEndsInThePagesCallback) {
    ASSERT_NO_FATAL_FAILURE(launchOnSavePage(faultyFolders().readOnly));

    auto id = evaluate("window.saveId = window.Deruzar.saveStart('a.txt', 'text/plain'); window.saveId");
    ASSERT_TRUE(id && id->is_string());
    ASSERT_TRUE(waitFor([&] { return evaluate("window.failedIds.length") == JsValue(1); }));
    EXPECT_EQ(evaluate("window.failedIds[0]"), *id);
    EXPECT_TRUE(controller->saves.empty());
}

// The manifest's server takes the request and never answers: the forced check
// gives up at its 8 s time-out with the failure toast, not sooner and not much
// later, while the silent check at start-up, stuck the same way, says nothing.
TEST_F(FaultTest, AForcedCheckWhoseManifestNeverComesFailsAfterItsTimeOut) {
    servePage(kSiteHost, "/app/index.html", "<!doctype html><title>start</title>");
    site->divert(kSiteHost, "/api/app/ipa", "hang");
    launch();
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));

    const auto asked = Clock::now();
    evaluate("window.Deruzar.update(); true");
    ASSERT_TRUE(toastShows("Не удалось проверить обновления", 20));
    const double waited = std::chrono::duration<double>(Clock::now() - asked).count();
    EXPECT_GE(waited, 8.0);
    EXPECT_LT(waited, 12.0);
    EXPECT_EQ(toasts().size(), 1u) << "the silent check showed nothing";
    EXPECT_EQ(alert(), nullptr);
}

// The site's server aborts every connection with a reset: the offline alert
// comes at the start and after a retry, and once the site answers again the
// retry loads it.
TEST_F(FaultTest, ASiteThatResetsItsConnectionsBringsTheOfflineAlert) {
    servePage(kSiteHost, "/app/index.html", "<!doctype html><title>start</title>");
    site->divert(kSiteHost, "/app", "reset");
    launch();
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(waitFor([&] { return alert() != nullptr; })) << "attempt " << attempt;
        EXPECT_EQ(labelTexts(alert()), std::vector<std::string>{"Нет связи с сервером"});
        EXPECT_EQ(buttonTitles(alert()), std::vector<std::string>{"Повторить"});
        if (attempt == 1) site->divert(kSiteHost, "/app", "");
        g_signal_emit_by_name(buttonTitled(alert(), "Повторить"), "clicked");
    }
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    EXPECT_EQ(address(), "https://app.tavrine.example/app");
    EXPECT_EQ(alert(), nullptr);
}

}  // namespace
}  // namespace tavrine::engine
