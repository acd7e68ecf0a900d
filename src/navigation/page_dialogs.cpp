#include <memory>
#include <utility>

#include "app/web_view_controller.hpp"

namespace tavrine {
namespace {

// The page's completion, shared by the buttons of one alert and called by the
// first of them only: the engine must hear back exactly once.
template <typename... Args>
class OnceCompletion {
public:
    explicit OnceCompletion(std::function<void(Args...)> completion)
        : completion_(std::make_shared<std::function<void(Args...)>>(std::move(completion))) {}

    void operator()(Args... args) const {
        if (auto completion = std::exchange(*completion_, nullptr)) completion(args...);
    }

private:
    std::shared_ptr<std::function<void(Args...)>> completion_;
};

Alert pageDialog(const std::string& message) {
    Alert alert;
    alert.message = message;
    alert.style = AlertStyle::alert;
    return alert;
}

}  // namespace

// While another alert or sheet is on screen the platform would refuse the
// dialog and the page would wait for ever; it gets its answer at once instead:
// an alert counts as seen, a confirm as declined.
void WebViewController::runJavaScriptAlertPanel(const std::string& message, const FrameInfo&,
                                                std::function<void()> completionHandler) {
    OnceCompletion<> done(std::move(completionHandler));
    if (services_.presenter->isPresenting()) {
        done();
        return;
    }
    Alert alert = pageDialog(message);
    alert.addAction({"OK", AlertActionStyle::defaultStyle, [done] { done(); }});
    services_.presenter->presentAlert(std::move(alert), true);
}

void WebViewController::runJavaScriptConfirmPanel(const std::string& message, const FrameInfo&,
                                                  std::function<void(bool)> completionHandler) {
    OnceCompletion<bool> done(std::move(completionHandler));
    if (services_.presenter->isPresenting()) {
        done(false);
        return;
    }
    Alert alert = pageDialog(message);
    alert.addAction({"OK", AlertActionStyle::defaultStyle, [done] { done(true); }});
    alert.addAction({"Отмена", AlertActionStyle::cancel, [done] { done(false); }});
    services_.presenter->presentAlert(std::move(alert), true);
}

}  // namespace tavrine
