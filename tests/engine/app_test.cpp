// The whole app on the real device: start-up, the bridge as the dispatcher
// sees it, the toast on screen, and a broken installation.
#include "platform/gtk/extension/page_message_wire.hpp"
#include "support/app_launch.hpp"

namespace tavrine::engine {
namespace {

TEST_F(AppTest, StartsOnTheSiteWithTheBridgeAndItsUserAgent) {
    servePage(kSiteHost, "/app/index.html", "<!doctype html><title>start</title>");
    launch();
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    EXPECT_EQ(evaluate("location.href"), "https://app.tavrine.example/app");
    EXPECT_EQ(evaluate("typeof window.Deruzar.saveStart"), "function");
    auto agent = evaluate("navigator.userAgent");
    ASSERT_TRUE(agent && agent->is_string());
    EXPECT_TRUE(agent->get<std::string>().ends_with(" Deruzar/57")) << *agent;
}

TEST_F(AppTest, OnlyTheSitesFramesReachTheDispatcher) {
    servePage(kSiteHost, "/app/index.html", readFile(pagesFolder() / "dispatch.html"));
    launch();
    // Site main frame on, companion frame off, site main frame on: three
    // accepted messages. The foreign, srcdoc and data: frames posted before
    // them and would each have added one.
    ASSERT_TRUE(waitFor([&] { return device->chrome->homeIndicatorUpdates >= 3; }));
    settle(0.5);
    EXPECT_EQ(device->chrome->homeIndicatorUpdates, 3);
    EXPECT_TRUE(controller->immersive);
    EXPECT_TRUE(device->chrome->statusBarHidden) << "immersive mode is full screen on a desktop";
}

TEST_F(AppTest, AToastShowsOverThePageAndGoesAfterItsTime) {
    servePage(kSiteHost, "/app/index.html", "<!doctype html><body style='background:#fff'><title>start</title>");
    launch();
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    controller->toast("Файл сохранён: report.pdf");
    ASSERT_TRUE(waitFor([&] { return device->rootView->labelWidgets().size() == 1; }, 2));
    GtkWidget* label = device->rootView->labelWidgets().front();
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "  Файл сохранён: report.pdf  ");
    settle(0.3);
    // 24 points above the bottom edge, centred.
    graphene_rect_t box;
    ASSERT_TRUE(gtk_widget_compute_bounds(label, device->rootView->widget(), &box));
    int width = gtk_widget_get_width(device->rootView->widget());
    int height = gtk_widget_get_height(device->rootView->widget());
    EXPECT_NEAR(box.origin.y + box.size.height, height - 24, 1);
    EXPECT_NEAR(box.origin.x + box.size.width / 2, width / 2.0, 1);
    auto png = outputFolder() / "toast.png";
    EXPECT_TRUE(screenshot(GTK_WIDGET(device->window()->widget()), png));

    EXPECT_TRUE(waitFor([&] { return device->rootView->labelWidgets().empty(); }, 5));
}

TEST(BrokenInstall, TheProgramRefusesToStartWithoutItsExtension) {
    char pattern[] = "/tmp/tavrine-install-XXXXXX";
    std::filesystem::path root = g_mkdtemp(pattern);
    std::filesystem::create_directories(root / "bin");
    std::filesystem::copy_file(TAVRINE_TEST_PROGRAM, root / "bin" / "tavrine");
    std::string program = (root / "bin" / "tavrine").string();
    char* argv[] = {program.data(), nullptr};
    g_autofree char* errors = nullptr;
    int status = 0;
    ASSERT_TRUE(
        g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &errors, &status, nullptr));
    std::filesystem::remove_all(root);
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr) == FALSE);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(std::string(errors).find(wire::kModuleFileName), std::string::npos) << errors;
}

}  // namespace
}  // namespace tavrine::engine
