#include "demo/walkthrough/flows.hpp"

#include "demo/checks/alert_window.hpp"
#include "demo/checks/app_screen.hpp"
#include "demo/checks/look.hpp"
#include "demo/checks/main_loop_wait.hpp"
#include "demo/checks/screen_capture.hpp"
#include "platform/gtk/desktop_window.hpp"

namespace tavrine::demo {
namespace {

// Long enough for a page to load through the loopback server, short enough
// that a flow that did not happen ends the walkthrough soon.
constexpr double kPatience = 30;

constexpr const char* kPageReady = R"((() => {
  if (document.readyState !== 'complete' || !window.Deruzar) return false;
  const posters = [...document.querySelectorAll('#cards img')]
    .filter((img) => img.getBoundingClientRect().top < innerHeight);
  return posters.length > 0 && posters.every((img) => img.complete && img.naturalWidth > 0);
})())";

GtkWindow* appWindow(DemoApp& app) {
    return app.device.window()->widget();
}

// Where a check looks on the screen, and how long the flow can wait for the
// screen to settle there.
struct Watch {
    double seconds = kPatience;
    // The whole screen when none.
    std::optional<Box> where;
};

// The screen once what the page and the app last did is on it: the page has
// drawn all its document holds (a busy machine hands a page's frame to the
// screen a second or more after the document changed), and the screen holds
// still where the flow looks.
FlowFailure settledScreen(DemoApp& app, std::optional<Picture>& shown, const Watch& watch = {}) {
    if (!app.page.waitUntilPainted(watch.seconds)) return "the page did not draw what it holds";
    std::string why;
    if (!(shown = captureStillScreen(watch.seconds, watch.where, &why))) return "the screen did not hold still: " + why;
    return std::nullopt;
}

// Takes the screenshot of a flow, and keeps it for a look at what it shows.
FlowFailure shoot(DemoApp& app, const char* name, std::optional<Picture>& shown, const Watch& watch = {}) {
    auto png = app.screenshots / (std::string(name) + ".png");
    if (auto failed = settledScreen(app, shown, watch)) return "for " + png.filename().string() + " " + *failed;
    if (!shown->savePng(png)) return "could not save the screenshot " + png.string();
    return std::nullopt;
}

FlowFailure shoot(DemoApp& app, const char* name) {
    std::optional<Picture> shown;
    return shoot(app, name, shown);
}

FlowFailure alertLooks(DemoApp& app, const char* name, GtkWidget* alert, const std::vector<ShownButton>& buttons) {
    if (!waitUntilOnScreen(alert, kPatience))
        return "the alert of " + std::string(name) + ".png never reached the screen";
    std::optional<Picture> shown;
    if (auto failed = shoot(app, name, shown)) return failed;
    if (auto problem = alertProblem(*shown, alert, buttons)) return "on " + std::string(name) + ".png " + *problem;
    return std::nullopt;
}

GtkWidget* alertSaying(DemoApp& app, const std::string& text) {
    GtkWidget* alert = shownAlert(appWindow(app));
    return alert && alertText(alert).find(text) != std::string::npos ? alert : nullptr;
}

GtkWidget* waitForAlert(DemoApp& app, const std::string& text) {
    GtkWidget* found = nullptr;
    demo::runUntil([&] { return (found = alertSaying(app, text)) != nullptr; }, kPatience);
    return found;
}

GtkWidget* toastLabel(DemoApp& app) {
    auto labels = shownToasts(appWindow(app));
    return labels.empty() ? nullptr : labels.back();
}

// The text of the toast on screen, without the spaces that pad it.
std::optional<std::string> toastText(DemoApp& app) {
    GtkWidget* label = toastLabel(app);
    if (!label) return std::nullopt;
    std::string text = gtk_label_get_text(GTK_LABEL(label));
    auto first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

bool fullScreen(DemoApp& app) {
    return gtk_window_is_fullscreen(appWindow(app));
}

// The silent check at start finds the newer build the demo manifest offers.
FlowFailure updateAlert(DemoApp& app) {
    GtkWidget* alert = waitForAlert(app, "Доступно обновление");
    if (!alert) return "no update alert after start";
    if (alertText(alert).find("Версия 1.1.0. Скачать файл?") == std::string::npos)
        return "the update alert says: " + alertText(alert);
    if (!app.page.waitUntil(kPageReady, kPatience)) return "the start page did not finish loading behind the alert";
    if (auto failed = alertLooks(app, "1-update-alert", alert, {{"Скачать", true}, {"Позже", false}})) return failed;
    if (!tapAlertButton(alert, "Позже")) return "the update alert has no button \"Позже\"";
    if (!demo::runUntil([&] { return !shownAlert(appWindow(app)); }, kPatience))
        return "the update alert stayed after \"Позже\"";
    return std::nullopt;
}

FlowFailure demoPage(DemoApp& app) {
    if (app.page.evaluate("document.getElementById('no-bridge').hidden") != JsValue(true))
        return "the page says it has no Deruzar bridge";
    app.page.evaluate("scrollTo(0, 0)");
    return shoot(app, "2-demo-page");
}

// The page streams a generated 5 MB file to the app in chunks; the export is
// answered into the exports folder and the app says so in a toast.
FlowFailure saveWithToast(DemoApp& app) {
    app.page.evaluate("document.getElementById('save-size').value = '5'");
    if (!app.page.tap("#save-large")) return "the page has no large-save button";
    const std::string prefix = "Файл сохранён: ";
    std::optional<std::string> toast;
    if (!demo::runUntil([&] { return (toast = toastText(app)) && toast->starts_with(prefix); }, kPatience))
        return "no \"Файл сохранён\" toast after the save";
    const gint64 toastCame = g_get_monotonic_time();
    // The page's status line says what happened: the file went to the app.
    auto status = app.page.evaluate("document.getElementById('save-status').textContent");
    if (!status || !status->is_string() || !status->get<std::string>().starts_with("Готово: 5 МБ отправлены") ||
        status->get<std::string>().find("cancelled") != std::string::npos)
        return "after the save the page says: " + (status ? status->dump() : std::string("nothing"));
    // The toast and the page around it, which its look is judged against,
    // while the toast still shows in full.
    GtkWidget* label = toastLabel(app);
    auto box = label ? screenBox(label) : std::nullopt;
    if (!box) return "the toast went, or the window system does not say where it is";
    const Watch toastArea{kToastShowsInFull - double(g_get_monotonic_time() - toastCame) / G_USEC_PER_SEC,
                          aroundToast(*box)};
    std::optional<Picture> shown;
    if (auto failed = shoot(app, "3-save-toast", shown, toastArea)) return failed;
    if (!(label = toastLabel(app))) return "the toast was gone before the screenshot was taken";
    if (gtk_widget_get_opacity(label) < 1) return "the toast was fading out when the screenshot was taken";
    LookProblem problem;
    auto placed = placeOnScreen(*shown, label, problem);
    if (!placed) return "the toast on 3-save-toast.png is " + *problem;
    auto exported = app.exports / toast->substr(prefix.size());
    std::error_code error;
    auto size = std::filesystem::file_size(exported, error);
    if (error || size != 5 * 1024 * 1024) return "the exported file " + exported.string() + " is missing or not 5 MiB";
    // The next screenshots show their own flow, not this toast fading out.
    if (!demo::runUntil([&] { return !toastText(app); }, kPatience)) return "the toast never went away";
    // The page behind the toast, as it shows once the toast has gone.
    std::optional<Picture> behind;
    if (auto failed = settledScreen(app, behind, {kPatience, toastArea.where})) return "behind the toast " + *failed;
    if ((problem = toastProblem(*shown, *behind, *placed, Color::white(0.1, 0.92))))
        return "on 3-save-toast.png " + *problem;
    return std::nullopt;
}

// The page asks for immersive mode: on a desktop the window goes full screen
// and the page gets the whole screen.
FlowFailure immersive(DemoApp& app) {
    auto before = app.page.evaluate("innerHeight");
    if (!app.page.tap("#immersive-on")) return "the page has no immersive button";
    if (!demo::runUntil([&] { return fullScreen(app); }, kPatience)) return "the window did not go full screen";
    if (!app.page.waitUntil("innerHeight > " + before.value_or(JsValue(0)).dump(), kPatience))
        return "the page did not grow in immersive mode";
    if (auto failed = shoot(app, "4-immersive")) return failed;
    if (!app.page.tap("#immersive-off")) return "the page has no button to leave immersive mode";
    if (!demo::runUntil([&] { return !fullScreen(app); }, kPatience)) return "the window stayed full screen";
    return std::nullopt;
}

// A link to a host of the site that does not answer: the app keeps it inside,
// the load fails before any content and the offline alert comes up.
FlowFailure offlineAlert(DemoApp& app) {
    if (!app.page.tap("a[href='https://offline.tavrine.example/app']"))
        return "the page has no link to the offline host";
    GtkWidget* alert = waitForAlert(app, "Нет связи с сервером");
    if (!alert) return "no offline alert after the unreachable link";
    return alertLooks(app, "5-offline-alert", alert, {{"Повторить", true}});
}

}  // namespace

const std::vector<Flow>& demoFlows() {
    static const std::vector<Flow> flows{
        {"update alert", updateAlert}, {"demo page", demoPage},         {"save and toast", saveWithToast},
        {"immersive mode", immersive}, {"offline alert", offlineAlert},
    };
    return flows;
}

}  // namespace tavrine::demo
