#include "platform/gtk/navigation_tracker.hpp"

#include "platform/gtk/extension/main_frame_rule.hpp"

namespace tavrine::gtk {

void NavigationTracker::appLoads(std::string address) {
    appLoad_ = std::move(address);
    timedOut_ = false;
}

NavigationTracker::Verdict NavigationTracker::navigation(std::string_view address, bool newWindow, bool redirect,
                                                         std::string_view mainFrameAddress) {
    if (newWindow) return Verdict::askAsNewWindow;
    if (!redirect && appLoad_ == address) {
        appLoad_.reset();
        return Verdict::askAsAppLoad;
    }
    if (redirect && address == mainFrameAddress) return Verdict::askAsMainFrame;
    return Verdict::letThrough;
}

void NavigationTracker::decided(std::string address, bool allowed) {
    decidedAddress_ = std::move(address);
    decidedAllowed_ = allowed;
}

std::optional<bool> NavigationTracker::responseDecision(std::string_view address) const {
    if (decidedAddress_ == address) return decidedAllowed_;
    return std::nullopt;
}

NavigationTracker::Failure NavigationTracker::loadFailed(std::string_view failingAddress, bool cancelled) {
    using Outcome = Failure::Outcome;
    if (auto refused = refusedAddress(failingAddress)) {
        if (decidedAddress_ == *refused) return {std::nullopt, Outcome::swallow};
        return {std::move(refused), Outcome::swallow};
    }
    if (timedOut_ && cancelled) {
        timedOut_ = false;
        return {std::nullopt, Outcome::reportTimeout};
    }
    if (decidedAddress_ == failingAddress) return {std::nullopt, decidedAllowed_ ? Outcome::report : Outcome::swallow};
    return {std::string(failingAddress), Outcome::reportIfAllowed};
}

void NavigationTracker::appLoadTimedOut() {
    timedOut_ = true;
}

void NavigationTracker::committed() {
    timedOut_ = false;
}

}  // namespace tavrine::gtk
