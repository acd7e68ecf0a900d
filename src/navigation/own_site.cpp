#include "app/web_view_controller.hpp"
#include "navigation/site_address.hpp"

namespace tavrine {

bool WebViewController::isOurs(const Url& url) {
    return isSiteAddress(url);
}

}  // namespace tavrine
