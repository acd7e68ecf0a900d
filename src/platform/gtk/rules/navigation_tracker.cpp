#include "platform/gtk/rules/navigation_tracker.hpp"

#include <utility>

#include "platform/gtk/rules/main_frame_rule.hpp"

namespace tavrine::gtk {

void NavigationTracker::appLoads(std::string address) {
    appLoad_ = std::move(address);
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

void NavigationTracker::linkClicked(std::string address, bool inMainFrame, std::string_view target, bool trusted) {
    std::optional<bool> mainFrame;
    switch (destinationOf(target)) {
        case Destination::sameFrame:
            mainFrame = inMainFrame;
            break;
        case Destination::mainFrame:
            // A sub-frame's word for where its link goes is not taken (see the header).
            if (inMainFrame) mainFrame = true;
            break;
        case Destination::named:
            // "_parent" of the main frame is itself; a name may be any frame's.
            if (inMainFrame && sameTarget(target, "_parent")) mainFrame = true;
            break;
    }
    click_ = Click{std::move(address), mainFrame, inMainFrame && trusted};
}

NavigationTracker::Answer NavigationTracker::navigation(const Navigation& navigation) {
    const auto click = std::exchange(click_, std::nullopt);
    // A new navigation to an address decided before is a question of its own.
    if (decidedAddress_ == navigation.address) decidedAddress_.reset();
    const bool followsClick =
        click && navigation.linkClicked && !navigation.redirect && click->address == navigation.address;
    const bool tapped = followsClick && click->tapped;
    if (navigation.newWindow) return {Verdict::askAsNewWindow, tapped};
    if (!navigation.redirect && appLoad_ == navigation.address) {
        appLoad_.reset();
        return {Verdict::askAsAppLoad, false};
    }
    if (navigation.redirect && navigation.address == navigation.mainFrameAddress) return {Verdict::askAsMainFrame, false};
    if (followsClick && click->mainFrame == true) return {Verdict::askAsMainFrame, tapped};
    return {Verdict::letThrough, tapped};
}

void NavigationTracker::decided(std::string address, bool allowed) {
    decidedAddress_ = std::move(address);
    decidedAllowed_ = allowed;
}

std::optional<bool> NavigationTracker::responseDecision(std::string_view address) const {
    if (decidedAddress_ == address) return decidedAllowed_;
    return std::nullopt;
}

NavigationTracker::Failure NavigationTracker::loadFailed(std::string_view failingAddress) const {
    using Outcome = Failure::Outcome;
    if (auto refused = refusedAddress(failingAddress)) {
        if (decidedAddress_ == *refused) return {std::nullopt, Outcome::swallow};
        return {std::move(refused), Outcome::swallow};
    }
    if (decidedAddress_ == failingAddress) return {std::nullopt, decidedAllowed_ ? Outcome::report : Outcome::swallow};
    return {std::string(failingAddress), Outcome::reportIfAllowed};
}

}  // namespace tavrine::gtk
