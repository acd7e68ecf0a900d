// A page saving a file through the app in the real engine: the chunks, the
// save dialog (answered through the chooser seam), the copy where the user
// chose, the temporary folder cleaned up and the toast on screen.
#include <fstream>

#include "support/app_launch.hpp"
#include "support/pick_folder.hpp"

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
};

TEST_F(SavingTest, AFileSavedInChunksArrivesWhereTheUserChoseAndTheToastSaysSo) {
    auto chosen = folder / "chosen";
    std::filesystem::create_directories(chosen);
    auto chooser = std::make_shared<PickFolder>(chosen);
    auto options = deviceOptions();
    options.exportChooser = chooser;
    launch(options);
    ASSERT_TRUE(pageLoaded("document.title === 'save'"));

    // 5 MiB in chunks of 768 KiB, each 1 MiB of Base64.
    evaluate("save('report.bin', 5 * 1024 * 1024, 768 * 1024); true");
    ASSERT_TRUE(waitFor([&] { return !device->rootView->labelWidgets().empty(); }));
    EXPECT_EQ(chooser->offered, std::vector<std::string>{"report.bin"});
    GtkWidget* toast = device->rootView->labelWidgets().front();
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(toast)), "  Файл сохранён: report.bin  ");
    settle(0.3);
    EXPECT_TRUE(screenshot(GTK_WIDGET(device->window()->widget()), outputFolder() / "saved-toast.png"));

    auto copy = chosen / "report.bin";
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(std::filesystem::file_size(copy), 5u * 1024 * 1024);
    EXPECT_EQ(evaluate("window.saveDigest"), sha256Of(copy));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "tmp")) << "the per-save folder is gone";
    EXPECT_TRUE(controller->saves.empty());
}

TEST_F(SavingTest, TheIdOfASaveThatCannotOpenReachesThePageAsPlainText) {
    // A file where the temporary folder should be: no per-save folder can be
    // made in it, whoever runs the test.
    auto options = deviceOptions();
    options.temporaryDirectory = folder / "not-a-folder";
    std::ofstream(options.temporaryDirectory) << "in the way";
    launch(options);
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

}  // namespace
}  // namespace tavrine::engine
