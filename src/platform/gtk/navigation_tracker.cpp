#include "platform/gtk/navigation_tracker.hpp"

#include <utility>

#include "platform/gtk/extension/main_frame_rule.hpp"

namespace tavrine::gtk {

void NavigationTracker::appLoads(std::string address) {
    appLoad_ = std::move(address);
    timedOut_ = false;
}

namespace {

// ASCII letters only, as browsing-context names are compared.
bool sameTarget(std::string_view target, std::string_view keyword) {
    if (target.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < target.size(); ++i) {
        char c = target[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != keyword[i]) return false;
    }
    return true;
}

// Where a link with this target goes, seen from the frame it is in: that
// frame itself, the main frame, or a frame picked by name.
enum class Destination { sameFrame, mainFrame, named };

Destination destinationOf(std::string_view target) {
    if (target.empty() || sameTarget(target, "_self")) return Destination::sameFrame;
    if (sameTarget(target, "_top")) return Destination::mainFrame;
    return Destination::named;
}

}  // namespace

void NavigationTracker::linkClicked(std::string address, bool inMainFrame, std::string_view target) {
    std::optional<bool> mainFrame;
    switch (destinationOf(target)) {
        case Destination::sameFrame:
            mainFrame = inMainFrame;
            break;
        case Destination::mainFrame:
            mainFrame = true;
            break;
        case Destination::named:
            // "_parent" of a frame one level down is the main frame, deeper
            // it is not; a name may be any frame's. Nothing is known.
            if (inMainFrame && sameTarget(target, "_parent")) mainFrame = true;
            break;
    }
    click_ = Click{std::move(address), mainFrame};
}

NavigationTracker::Verdict NavigationTracker::navigation(const Navigation& navigation) {
    const auto click = std::exchange(click_, std::nullopt);
    if (navigation.newWindow) return Verdict::askAsNewWindow;
    if (!navigation.redirect && appLoad_ == navigation.address) {
        appLoad_.reset();
        return Verdict::askAsAppLoad;
    }
    if (navigation.redirect && navigation.address == navigation.mainFrameAddress) return Verdict::askAsMainFrame;
    if (click && navigation.linkClicked && !navigation.redirect && click->address == navigation.address &&
        click->mainFrame == true)
        return Verdict::askAsMainFrame;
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
