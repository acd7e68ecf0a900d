#include "platform/gtk/rules/taps.hpp"

#include <algorithm>
#include <utility>

namespace tavrine::gtk {
namespace {

// Enough for a tap and a burst of ad frames navigating in between; a frame
// that asks more often than this only costs a tapped link its way out.
constexpr std::size_t kRemembered = 64;

}  // namespace

void Taps::userInput() {
    newWindowLeft_ = true;
    leavingLeft_ = true;
}

bool Taps::takeNewWindow() {
    return std::exchange(newWindowLeft_, false);
}

bool Taps::takeLeaving() {
    return std::exchange(leavingLeft_, false);
}

void Taps::navigationAsked(std::string address, bool tapped) {
    if (asked_.size() == kRemembered) asked_.pop_front();
    asked_.push_back({std::move(address), tapped});
}

const Taps::Entry* Taps::latest(std::string_view address) const {
    auto found = std::find_if(asked_.rbegin(), asked_.rend(), [&](const Entry& a) { return a.address == address; });
    return found == asked_.rend() ? nullptr : &*found;
}

bool Taps::tapped(std::string_view address) const {
    const Entry* entry = latest(address);
    return entry && entry->tapped;
}

void Taps::mainFrameNavigationAllowed(bool tapped) {
    allowedMainFrame_ = tapped;
}

void Taps::mainFrameLoadStarted() {
    mainFrameLoadTapped_ = allowedMainFrame_ ? *allowedMainFrame_ : !asked_.empty() && asked_.back().tapped;
    allowedMainFrame_.reset();
}

void Taps::mainFrameLoadEnded() {
    mainFrameLoadTapped_ = false;
}

}  // namespace tavrine::gtk
