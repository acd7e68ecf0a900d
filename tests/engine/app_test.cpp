// The whole app on the real device: start-up, the bridge as the dispatcher
// sees it, the toast and the alerts as the screen shows them, a broken
// installation, and a second launch of the program.
#include <adwaita.h>

#include "platform/gtk/demo/look.hpp"
#include "platform/gtk/demo/screen_capture.hpp"
#include "platform/gtk/extension/page_message_wire.hpp"
#include "support/app_launch.hpp"
#include "support/widgets.hpp"
#include "support/x_focus.hpp"

namespace tavrine::engine {
namespace {

// Styles that undo part of a look, as a style sheet GTK refused would.
class BrokenStyle {
public:
    BrokenStyle(GtkWidget* widget, const char* css) : display_(gtk_widget_get_display(widget)) {
        if (!css) return;
        provider_ = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider_, css, -1);
        gtk_style_context_add_provider_for_display(display_, GTK_STYLE_PROVIDER(provider_),
                                                   GTK_STYLE_PROVIDER_PRIORITY_USER);
    }
    ~BrokenStyle() {
        if (!provider_) return;
        gtk_style_context_remove_provider_for_display(display_, GTK_STYLE_PROVIDER(provider_));
        g_object_unref(provider_);
    }

private:
    GdkDisplay* display_;
    GtkCssProvider* provider_ = nullptr;
};

class LookTest : public AppTest {
protected:
    // A picture of the whole screen, kept beside the test's other output.
    std::optional<demo::Picture> screen(const char* png) {
        settle(0.3);
        auto picture = demo::captureScreen();
        if (picture) picture->savePng(outputFolder() / png);
        return picture;
    }
    // The toast on screen now, judged against the page once it has gone.
    demo::LookProblem toastLook(const char* png) {
        auto labels = device->rootView->labelWidgets();
        if (labels.size() != 1) return "not one toast on screen";
        auto shown = screen(png);
        if (!shown) return "no picture of the screen";
        demo::LookProblem problem;
        auto toast = demo::placeOnScreen(*shown, labels.front(), problem);
        if (!toast) return "the toast is " + *problem;
        if (!waitFor([&] { return device->rootView->labelWidgets().empty(); }, 5)) return "the toast stayed";
        settle(0.3);
        auto behind = demo::captureScreen();
        if (!behind) return "no picture of the screen behind the toast";
        return demo::toastProblem(*shown, *behind, *toast, Color::white(0.1, 0.92));
    }
    void launchOnWhitePage() {
        servePage(kSiteHost, "/app/index.html", "<!doctype html><body style='background:#fff'><title>start</title>");
        launch();
        ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    }
};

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

TEST_F(LookTest, AToastShowsItsPillOverThePageAndGoesAfterItsTime) {
    launchOnWhitePage();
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
    EXPECT_EQ(toastLook("toast.png"), std::nullopt);
}

// The look check sees a style that did not take, whichever part it was.
TEST_F(LookTest, AToastWhoseStyleWasLostFailsItsLook) {
    launchOnWhitePage();
    const char* lost[] = {
        "label { background-color: transparent; }",
        "label { color: rgba(26,26,26,0.92); }",
        "label { border-radius: 0; }",
    };
    for (const char* css : lost) {
        SCOPED_TRACE(css);
        BrokenStyle broken(device->rootView->widget(), css);
        controller->toast("Файл сохранён: report.pdf");
        ASSERT_TRUE(waitFor([&] { return device->rootView->labelWidgets().size() == 1; }, 2));
        EXPECT_NE(toastLook("toast-lost-style.png"), std::nullopt);
    }
}

TEST_F(LookTest, AlertsAreTheDesktopsMessageDialogsModalToTheWindowWithTheirButtonsInOrder) {
    launchOnWhitePage();
    std::vector<std::string> tapped;
    auto record = [&](const char* title) {
        return [&tapped, title, this] { tapped.push_back(device->presenter->isPresenting() ? "still open" : title); };
    };
    Alert offer;
    offer.title = "Доступно обновление";
    offer.message = "Версия 1.1.0. Скачать файл?";
    offer.addAction({"Скачать", AlertActionStyle::defaultStyle, record("Скачать")});
    offer.addAction({"Позже", AlertActionStyle::cancel, record("Позже")});
    device->presenter->presentAlert(offer, true);
    GtkWidget* shown = alert();
    ASSERT_TRUE(shown && ADW_IS_MESSAGE_DIALOG(shown));
    device->presenter->presentAlert(offer, true);
    EXPECT_EQ(alert(), shown) << "one alert at a time";
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(shown)));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(shown)), device->window()->widget());
    auto* dialog = ADW_MESSAGE_DIALOG(shown);
    EXPECT_STREQ(adw_message_dialog_get_default_response(dialog), "0") << "the default style is what Enter picks";
    EXPECT_EQ(adw_message_dialog_get_response_appearance(dialog, "0"), ADW_RESPONSE_SUGGESTED);
    EXPECT_STREQ(adw_message_dialog_get_close_response(dialog), "1") << "the cancel style is what Escape picks";
    EXPECT_EQ(labelTexts(shown), (std::vector<std::string>{"Доступно обновление", "Версия 1.1.0. Скачать файл?"}));
    EXPECT_EQ(buttonTitles(shown), (std::vector<std::string>{"Скачать", "Позже"}));

    const std::vector<demo::ShownButton> buttons{{"Скачать", true}, {"Позже", false}};
    auto picture = screen("alert.png");
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(demo::alertProblem(*picture, shown, buttons), std::nullopt);
    {
        BrokenStyle lost(shown, "button { color: #2e3436; }");
        picture = screen("alert-lost-style.png");
        ASSERT_TRUE(picture.has_value());
        EXPECT_NE(demo::alertProblem(*picture, shown, buttons), std::nullopt) << "the accent colour was lost";
    }
    picture = screen("alert.png");
    ASSERT_TRUE(picture.has_value());
    EXPECT_NE(demo::alertProblem(*picture, shown, {{"Позже", false}, {"Скачать", true}}), std::nullopt)
        << "the order is read off the screen";

    // Escape, or closing the window, is the cancel button; the alert has gone
    // by the time its handler runs.
    gtk_widget_activate_action(shown, "window.close", nullptr);
    EXPECT_EQ(tapped, std::vector<std::string>{"Позже"});
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(LookTest, AnAlertWithoutACancelButtonEndsOnlyThroughItsButton) {
    launchOnWhitePage();
    int retries = 0;
    Alert offline;
    offline.title = "Нет связи с сервером";
    offline.addAction({"Повторить", AlertActionStyle::defaultStyle, [&] { ++retries; }});
    device->presenter->presentAlert(offline, true);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(labelTexts(alert()), std::vector<std::string>{"Нет связи с сервером"}) << "no empty message shows";
    auto picture = screen("offline-alert-screen.png");
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(demo::alertProblem(*picture, alert(), {{"Повторить", true}}), std::nullopt);

    gtk_widget_activate_action(alert(), "window.close", nullptr);
    settle(0.3);
    EXPECT_NE(alert(), nullptr) << "closing the window is refused";
    EXPECT_EQ(retries, 0);
    g_signal_emit_by_name(buttonTitled(alert(), "Повторить"), "clicked");
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(alert(), nullptr);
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

// The installed program, started as the desktop starts it: here on this
// test's session bus and screen, with folders of the test's own.
GSubprocess* startProgram(const std::filesystem::path& home) {
    g_autoptr(GSubprocessLauncher) launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    g_subprocess_launcher_setenv(launcher, "XDG_CACHE_HOME", (home / "cache").c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "XDG_DATA_HOME", (home / "data").c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "TMPDIR", home.c_str(), TRUE);
    return g_subprocess_launcher_spawn(launcher, nullptr, TAVRINE_TEST_PROGRAM, nullptr);
}

// Waits for the process to end; its exit status, or none when it ran on.
std::optional<int> exitStatus(GSubprocess* process, double seconds) {
    bool done = false;
    g_subprocess_wait_async(
        process, nullptr, [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &done);
    if (!waitFor([&] { return done; }, seconds)) return std::nullopt;
    return g_subprocess_get_if_exited(process) ? std::optional(g_subprocess_get_exit_status(process)) : std::nullopt;
}

TEST(SecondLaunch, BringsTheRunningWindowToTheFrontAndExits) {
    char pattern[] = "/tmp/tavrine-launches-XXXXXX";
    std::filesystem::path home = g_mkdtemp(pattern);
    g_autoptr(GSubprocess) first = startProgram(home);
    ASSERT_NE(first, nullptr);
    pid_t firstPid = std::stoi(g_subprocess_get_identifier(first));
    ASSERT_TRUE(waitFor([&] { return showsWindow(firstPid); })) << "the first launch shows no window";
    settle(2);

    // The person turns to another window.
    GtkWidget* other = gtk_window_new();
    gtk_window_present(GTK_WINDOW(other));
    ASSERT_TRUE(waitFor([&] { return gtk_widget_get_mapped(other); }));
    settle(0.3);
    focusWindow(GTK_WINDOW(other));
    ASSERT_EQ(focusedProcess(), getpid());

    g_autoptr(GSubprocess) second = startProgram(home);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(exitStatus(second, 30), 0) << "the second launch hands over and exits";
    EXPECT_TRUE(waitFor([&] { return focusedProcess() == firstPid; }, 10)) << "the first window did not come forward";
    EXPECT_TRUE(showsWindow(firstPid));

    gtk_window_destroy(GTK_WINDOW(other));
    g_subprocess_send_signal(first, SIGTERM);
    exitStatus(first, 10);
    std::error_code error;
    std::filesystem::remove_all(home, error);
}

}  // namespace
}  // namespace tavrine::engine
