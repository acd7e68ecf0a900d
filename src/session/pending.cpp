// Placeholder bodies until the session feature lands; replaced by session/*.cpp.
#include "app/web_view_controller.hpp"

namespace tavrine {

void WebViewController::syncSession() {}
void WebViewController::syncSessionNotification() {}
void WebViewController::checkUpdate(bool) {}

}  // namespace tavrine
