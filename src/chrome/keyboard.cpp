// The web view's bottom edge follows the on-screen keyboard.
#include <algorithm>
#include <optional>

#include "app/web_view_controller.hpp"

namespace tavrine {
namespace {

constexpr double kDefaultKeyboardAnimationSeconds = 0.25;

template <typename T>
std::optional<T> userInfoEntry(const UserInfo& info, const char* key) {
    auto it = info.find(key);
    if (it == info.end()) return std::nullopt;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    return std::nullopt;
}

}  // namespace

void WebViewController::keyboardChanged(const Notification& note) {
    if (!note.userInfo) return;
    const auto endFrame = userInfoEntry<Rect>(*note.userInfo, notification::kKeyboardFrameEndKey);
    if (!endFrame) return;

    View& view = *services_.rootView;
    const Rect frame = view.convertRectFromWindow(*endFrame);
    // A hiding keyboard ends below the view: it covers nothing.
    const double overlap = std::max(0.0, view.bounds().maxY() - frame.minY());
    keyboardHeight = overlap;
    // 0 - overlap rather than -overlap: a resting constant stays +0, not -0.
    if (bottomConstraint) bottomConstraint->setConstant(0.0 - overlap);

    const double duration = userInfoEntry<double>(*note.userInfo, notification::kKeyboardAnimationDurationKey)
                                .value_or(kDefaultKeyboardAnimationSeconds);
    std::shared_ptr<View> root = services_.rootView;
    // Laying out inside the animation makes the web view's height change
    // travel with the keyboard instead of jumping ahead of it.
    services_.animator->animate(
        duration, 0, [root] { root->layoutIfNeeded(); }, nullptr);

    pushInsets();
}

}  // namespace tavrine
