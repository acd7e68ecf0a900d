#include <memory>

#include "app/web_view_controller.hpp"
#include "navigation/file_system_address.hpp"

namespace tavrine {

void WebViewController::openExternally(const Url& url) {
    // Dropped in silence, as a refused address is: neither the address nor a
    // deep link made of it, nor the fallback to it, goes to the system.
    if (isFileSystemAddress(url)) return;
    const Url target = telegramDeepLink(url).value_or(url);
    // The completion holds the opener and the two addresses, never the
    // controller: the fallback still happens if the screen is gone by then.
    std::shared_ptr<SystemOpener> opener = services_.opener;
    opener->openURL(target, OpenOptions{}, [opener, target, url](bool accepted) {
        // A refused deep link most likely means the Telegram app is missing:
        // the web link still gets the user there.
        if (!accepted && !(target == url)) opener->openURL(url, OpenOptions{}, nullptr);
    });
}

}  // namespace tavrine
