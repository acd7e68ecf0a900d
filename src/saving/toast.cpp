#include "app/web_view_controller.hpp"

namespace tavrine {

void WebViewController::toast(const std::string& text) {
    // Always deferred, even on the main thread: a toast must never re-enter
    // the step that asked for it. The step holds the screen weakly, so that
    // a caller on another thread never ends up holding it last.
    std::weak_ptr<WebViewController> weakSelf = weak_from_this();
    services_.mainQueue->post([weakSelf, text] {
        auto self = weakSelf.lock();
        if (!self) return;
        LabelStyle style;
        style.text = "  " + text + "  ";
        style.textColor = Color::white(1.0, 1.0);
        style.backgroundColor = Color::white(0.1, 0.92);
        style.fontSize = 14;
        style.fontWeight = FontWeight::medium;
        style.numberOfLines = 0;
        style.alignment = TextAlignment::center;
        style.cornerRadius = 14;
        style.clipsToBounds = true;
        style.userInteractionEnabled = false;

        auto label = self->services_.rootView->addLabel(style);
        label->activatePlacement(LabelPlacement{-24, -32});
        self->services_.animator->animate(
            0.3, 3.0, [label] { label->setAlpha(0); }, [label](bool) { label->removeFromSuperview(); });
    });
}

}  // namespace tavrine
