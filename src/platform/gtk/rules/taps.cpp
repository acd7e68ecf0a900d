#include "platform/gtk/rules/taps.hpp"

#include <algorithm>

namespace tavrine::gtk {
namespace {

// Enough for a tap and a burst of ad frames navigating in between; a frame
// that asks more often than this only costs a tapped link its way out.
constexpr std::size_t kRemembered = 64;

}  // namespace

void Taps::navigationAsked(std::string address, bool tapped) {
    if (asked_.size() == kRemembered) asked_.pop_front();
    asked_.push_back({std::move(address), tapped});
}

bool Taps::tapped(std::string_view address) const {
    auto latest = std::find_if(asked_.rbegin(), asked_.rend(), [&](const Asked& a) { return a.address == address; });
    return latest != asked_.rend() && latest->tapped;
}

void Taps::mainFrameLoadStarted() {
    mainFrameLoadTapped_ = !asked_.empty() && asked_.back().tapped;
}

}  // namespace tavrine::gtk
