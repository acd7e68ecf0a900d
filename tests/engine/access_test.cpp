// The app for people who use a screen reader or only a keyboard: the page,
// the toast and the alerts as the accessibility bus tells a screen reader of
// them, and every alert answered with real key presses, after which the page
// has the keyboard again.
#include <adwaita.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "demo/checks/alert_window.hpp"
#include "support/accessible_tree.hpp"
#include "support/app_launch.hpp"
#include "support/keyboard.hpp"

namespace tavrine::engine {
namespace {

using Contents = std::vector<std::pair<std::string, std::string>>;

// A page that keeps every key it is sent, and answers its dialogs into
// window.answers.
constexpr const char* kKeyPage = R"(<!doctype html>
<title>keys</title>
<body style='background:#fff'>
<script>
window.keys = [];
window.answers = [];
addEventListener('keydown', (e) => keys.push(e.key));
</script>)";

class AccessTest : public AppTest {
protected:
    void launchOnKeyPage() {
        servePage(kSiteHost, "/app/index.html", kKeyPage);
        launch();
        ASSERT_TRUE(pageLoaded("document.title === 'keys'"));
        ASSERT_TRUE(waitFor([&] { return gtk_window_is_active(window()); }, 10)) << "the window never got the keyboard";
    }
    // What an alert shows a screen reader: what is under the dialog, in tree
    // order, but the boxes that only lay it out (which are not read). The
    // dialog is the alert's window (a message dialog), or the alert dialog
    // inside it: an alert with contents, unlike the toast.
    std::optional<Contents> alertContents() {
        auto tree = readAccessibleTree();
        if (!tree) return std::nullopt;
        std::optional<Contents> contents = accessibleContentsOf(*tree, dialogRole());
        for (std::size_t i = 0; !contents && i + 1 < tree->size(); ++i)
            if ((*tree)[i].role == alertRole() && (*tree)[i + 1].depth > (*tree)[i].depth) {
                Contents under;
                for (std::size_t j = i + 1; j < tree->size() && (*tree)[j].depth > (*tree)[i].depth; ++j)
                    under.emplace_back((*tree)[j].role, (*tree)[j].name);
                contents = std::move(under);
            }
        if (!contents) return std::nullopt;
        Contents named;
        for (auto& [role, name] : *contents)
            if (role != "filler" && role != "panel" && role != "separator" && role != "scroll pane")
                named.emplace_back(role, name);
        return named;
    }
    // Types a key once the window that should take it has the keyboard.
    void press(GtkWidget* toplevel, const char* key) {
        ASSERT_TRUE(waitFor([&] { return gtk_window_is_active(GTK_WINDOW(toplevel)); }, 10))
            << "the window that should take " << key << " does not have the keyboard";
        ASSERT_TRUE(pressKey(key)) << key;
        settle(0.2);
    }
    // The keys the page got, as its keydown events name them.
    JsValue pageKeys() { return evaluate("window.keys").value_or(JsValue()); }
    // The page has the keyboard: a key typed now reaches it.
    void expectPageTakesKeys(const char* key) {
        evaluate("window.keys = []");
        press(GTK_WIDGET(window()), key);
        EXPECT_TRUE(waitFor([&] { return pageKeys() == JsValue({key}); }, 5))
            << "the page got " << pageKeys().dump() << " for " << key;
    }
};

TEST_F(AccessTest, TheToastIsAnnouncedAsAnAlertByItsTextAlone) {
    launchOnKeyPage();
    controller->toast("Файл сохранён: report.pdf");
    ASSERT_TRUE(waitFor([&] { return toasts().size() == 1; }, 2));
    auto tree = readAccessibleTree();
    ASSERT_TRUE(tree.has_value()) << "no accessible tree";
    // Once, as an alert: what Orca and other screen readers speak as soon as
    // it shows.
    Contents saying;
    for (const AccessibleNode& node : *tree)
        if (node.name.find("report.pdf") != std::string::npos) saying.emplace_back(node.role, node.name);
    EXPECT_EQ(saying, (Contents{{"alert", "Файл сохранён: report.pdf"}}));
}

struct AlertCase {
    const char* name;
    Alert alert;
    // What a screen reader reads under the dialog: title, message, buttons.
    Contents read;
    // Which action Enter and Escape take; -1 for none (the alert stays).
    int enter;
    int escape;
};

Alert alertOf(std::optional<std::string> title, std::optional<std::string> message,
              std::vector<std::pair<const char*, AlertActionStyle>> actions) {
    Alert alert;
    alert.title = std::move(title);
    alert.message = std::move(message);
    for (auto& [label, style] : actions) alert.addAction({label, style, nullptr});
    return alert;
}

// The app's alerts as they are built: the update offer, the offline alert,
// and a page's alert and confirm.
std::vector<AlertCase> alertCases() {
    using enum AlertActionStyle;
    const std::string button = pushButtonRole();
    return {
        {"update offer",
         alertOf("Доступно обновление", "Версия 1.1.0. Скачать файл?", {{"Скачать", defaultStyle}, {"Позже", cancel}}),
         {{"label", "Доступно обновление"},
          {"label", "Версия 1.1.0. Скачать файл?"},
          {button, "Скачать"},
          {button, "Позже"}},
         0,
         1},
        {"offline alert",
         alertOf("Нет связи с сервером", std::nullopt, {{"Повторить", defaultStyle}}),
         {{"label", "Нет связи с сервером"}, {button, "Повторить"}},
         0,
         -1},
        {"page alert", alertOf(std::nullopt, "Привет", {{"OK", defaultStyle}}), {{"label", "Привет"}, {button, "OK"}}, 0,
         -1},
        {"page confirm",
         alertOf(std::nullopt, "Удалить?", {{"OK", defaultStyle}, {"Отмена", cancel}}),
         {{"label", "Удалить?"}, {button, "OK"}, {button, "Отмена"}},
         0,
         1},
    };
}

class AlertAccessTest : public AccessTest {
protected:
    // Shows the alert with handlers that record which action was taken.
    GtkWidget* present(Alert shown) {
        chosen.clear();
        for (std::size_t i = 0; i < shown.actions.size(); ++i)
            shown.actions[i].handler = [this, i] { chosen.push_back(int(i)); };
        device->services().presenter->presentAlert(std::move(shown), true);
        return waitFor([&] { return alert() != nullptr; }, 5) ? alert() : nullptr;
    }
    std::vector<int> chosen;
};

TEST_F(AlertAccessTest, EachAlertReadsAsItsTitleMessageAndEachButtonOnceInOrder) {
    launchOnKeyPage();
    for (AlertCase& c : alertCases()) {
        SCOPED_TRACE(c.name);
        GtkWidget* shown = present(c.alert);
        ASSERT_NE(shown, nullptr);
        settle(0.3);
        EXPECT_EQ(alertContents(), std::optional(c.read));
        // Whatever ends it: here the first button, as a tap would.
        demo::tapAlertButton(shown, c.alert.actions.front().title);
        ASSERT_TRUE(waitFor([&] { return alert() == nullptr; }, 5));
    }
}

TEST_F(AlertAccessTest, EnterTakesTheDefaultButtonAndThePageHasTheKeyboardAgain) {
    launchOnKeyPage();
    expectPageTakesKeys("x");
    for (AlertCase& c : alertCases()) {
        SCOPED_TRACE(c.name);
        GtkWidget* shown = present(c.alert);
        ASSERT_NE(shown, nullptr);
        evaluate("window.keys = []");
        press(shown, "Return");
        EXPECT_TRUE(waitFor([&] { return alert() == nullptr; }, 5));
        EXPECT_EQ(chosen, std::vector<int>{c.enter});
        EXPECT_EQ(pageKeys(), JsValue::array()) << "the key went to the page too";
        expectPageTakesKeys("a");
    }
}

TEST_F(AlertAccessTest, EscapeTakesTheCancelButtonWhereThereIsOne) {
    launchOnKeyPage();
    for (AlertCase& c : alertCases()) {
        SCOPED_TRACE(c.name);
        GtkWidget* shown = present(c.alert);
        ASSERT_NE(shown, nullptr);
        press(shown, "Escape");
        if (c.escape < 0) {
            settle(0.3);
            EXPECT_EQ(alert(), shown) << "an alert without a cancel button stays";
            EXPECT_TRUE(chosen.empty());
            press(shown, "Return");
        }
        EXPECT_TRUE(waitFor([&] { return alert() == nullptr; }, 5));
        EXPECT_EQ(chosen, std::vector<int>{c.escape < 0 ? c.enter : c.escape});
        expectPageTakesKeys("b");
    }
}

TEST_F(AlertAccessTest, TabReachesEveryButton) {
    launchOnKeyPage();
    for (AlertCase& c : alertCases()) {
        SCOPED_TRACE(c.name);
        GtkWidget* shown = present(c.alert);
        ASSERT_NE(shown, nullptr);
        std::set<std::string> reached, all;
        for (const AlertAction& action : c.alert.actions) all.insert(action.title);
        // Round the dialog twice over: every button comes up on the way.
        for (std::size_t i = 0; i < 2 * all.size() + 2; ++i) {
            press(shown, "Tab");
            GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(shown));
            if (focus && GTK_IS_BUTTON(focus)) reached.insert(demo::buttonTitle(focus));
        }
        EXPECT_EQ(reached, all);
        demo::tapAlertButton(shown, c.alert.actions.front().title);
        ASSERT_TRUE(waitFor([&] { return alert() == nullptr; }, 5));
    }
}

// Quitting with an alert on screen: the alert goes with the app's window,
// before the presenter that showed it, which must not touch it again.
TEST_F(AlertAccessTest, TheAppQuitsWithAnAlertOnScreen) {
    launchOnKeyPage();
    ASSERT_NE(present(alertCases().front().alert), nullptr);
    quit();  // a GTK warning or critical on the way fails the test
    EXPECT_EQ(g_list_model_get_n_items(gtk_window_get_toplevels()), 0u) << "a window outlived the app";
}

// The demo site's page as a screen reader reads it: its heading, a link and a
// button, each by role and name, inside the app's window. The page's tree
// lives in the web process; GTK 4.14 brought the socket (GtkAtSpiSocket)
// through which WebKit hangs it under the web view.
TEST_F(AccessTest, TheDemoPageIsReadUnderTheAppsWindow) {
#if !GTK_CHECK_VERSION(4, 14, 0)
    GTEST_SKIP() << "GTK " << GTK_MAJOR_VERSION << "." << GTK_MINOR_VERSION
                 << " has no accessible socket for the web process: the page is not in the tree (README, Limits)";
#endif
    const std::filesystem::path app = std::filesystem::path(TAVRINE_TEST_DEMO_SITE_DIR) / "app" / "app";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(app))
        if (entry.is_regular_file())
            servePage(kSiteHost, "/app/" + entry.path().lexically_relative(app).string(), readFile(entry.path()));
    launch();
    ASSERT_TRUE(pageLoaded("document.querySelector('h1') !== null && document.readyState === 'complete'"));

    const AccessibleNode heading{0, "heading", "Каталог"}, link{0, "link", "t.me/tavrine_news"},
        button{0, pushButtonRole(), "Сохранить заметку (.txt)"};
    // Where a node is: its index in the tree, or none.
    auto find = [](const std::vector<AccessibleNode>& tree, const AccessibleNode& wanted) -> std::optional<std::size_t> {
        auto at = std::find_if(tree.begin(), tree.end(), [&](const AccessibleNode& node) {
            return node.role == wanted.role && node.name == wanted.name;
        });
        if (at == tree.end()) return std::nullopt;
        return std::size_t(at - tree.begin());
    };
    // The web process fills its tree in after the page has loaded.
    std::optional<std::vector<AccessibleNode>> tree;
    ASSERT_TRUE(waitFor(
        [&] {
            tree = readAccessibleTree();
            return tree && find(*tree, heading) && find(*tree, link) && find(*tree, button);
        },
        60))
        << "the page is not in the accessible tree";

    // The app's window: the first object under the application, named by the
    // window's title, with the page's objects inside it.
    auto window = std::find_if(tree->begin(), tree->end(), [](const AccessibleNode& node) { return node.depth == 1; });
    ASSERT_NE(window, tree->end());
    const std::size_t windowAt = std::size_t(window - tree->begin());
    std::size_t windowEnd = windowAt + 1;
    while (windowEnd < tree->size() && (*tree)[windowEnd].depth > window->depth) ++windowEnd;
    for (const AccessibleNode& wanted : {heading, link, button}) {
        SCOPED_TRACE(wanted.role + " " + wanted.name);
        auto at = find(*tree, wanted);
        ASSERT_TRUE(at.has_value());
        EXPECT_GT(*at, windowAt);
        EXPECT_LT(*at, windowEnd) << "outside the app's window";
    }
}

// A page's own dialogs, from the page: the keys answer the page.
TEST_F(AccessTest, APagesConfirmIsAnsweredWithTheKeyboard) {
    launchOnKeyPage();
    const char* keys[] = {"Return", "Escape"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        evaluate("setTimeout(() => window.answers.push(confirm('Удалить?')), 0)");
        ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }, 10));
        press(alert(), key);
        EXPECT_TRUE(waitFor([&] { return alert() == nullptr; }, 5));
    }
    EXPECT_TRUE(waitFor([&] { return evaluate("window.answers") == JsValue({true, false}); }, 5))
        << evaluate("window.answers").value_or(JsValue()).dump();
    expectPageTakesKeys("c");
}

}  // namespace
}  // namespace tavrine::engine
