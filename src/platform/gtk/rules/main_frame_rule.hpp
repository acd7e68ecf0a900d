#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrine::gtk {

// The main frame's own requests are the one place where the web process
// still holds a navigation before anything of it leaves: the main resource,
// and each hop of its redirects, pass through the page's send-request
// signal just before they go to the network. WebKit does not say there
// which frame a request is for; what it does say is enough:
// - the page's address moves to the address of a main-frame load as soon
//   as that load starts, before its first request is sent, so the main
//   resource is the request for the page's own address;
// - a redirect hop of the main resource is answered to the request for the
//   page's address, so its redirected response carries that address.
// Anything else (sub-frames, subresources) is not the main frame's.
bool isMainFrameRequest(std::string_view request, std::optional<std::string_view> redirectedFrom,
                        std::string_view pageAddress);

// Whether the main frame may load this address at all: the site's own pages
// and content of the page itself (about:, blob:, data:). Everything else is
// refused before its request leaves, and the app decides what to do with it.
bool mainFrameMayLoad(std::string_view address);

// A refused request is sent on to an address of this scheme, which no one
// handles: WebKit then ends the load as a provisional failure that leaves
// the page on screen (cancelling the request outright would show a blank
// page instead), and the failure names the refused address behind the
// marker, so the app learns of it on the same channel as of any failure.
inline constexpr std::string_view kRefusedScheme = "tavrine-refused";
std::string markRefused(std::string_view address);
// The refused address a failing address stands for, or none.
std::optional<std::string> refusedAddress(std::string_view failingAddress);

}  // namespace tavrine::gtk
