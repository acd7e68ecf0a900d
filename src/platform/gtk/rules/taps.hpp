#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace tavrine::gtk {

// Which navigations the user's own input started. Nothing leaves the app
// unless the user asked: a foreign address reached by a timer, a meta refresh,
// a script run at load or an ad is dropped, and only a tap sends the user
// out. The engine says so of each navigation it asks about; the answer is
// kept for the moments that come later and say nothing of it: the main
// frame's load that follows, its redirect hops, and a request the web process
// stopped before it left.
//
// One input hands out at most one new window and one main-frame navigation,
// as a browser's pop-up blocker allows: the engine marks every navigation a
// click handler makes as the user's, however many it makes.
class Taps {
public:
    // The user pressed a button, touched the screen or pressed a key on the
    // page, or the app ran a script of its own there (which the engine treats
    // as the user's): what that input starts may leave the app once more.
    void userInput();
    // Whether one more new window, or one more main-frame navigation, may
    // leave for this input; each call that says yes uses it up.
    bool takeNewWindow();
    bool takeLeaving();

    // The engine asked about a navigation to this address.
    void navigationAsked(std::string address, bool tapped);
    // Whether the latest navigation asked about for this address was tapped.
    bool tapped(std::string_view address) const;

    // The app allowed a navigation known to be the main frame's own (a
    // tapped main-frame link, the app's own load; not a redirect hop): the
    // main frame's next load is that one.
    void mainFrameNavigationAllowed(bool tapped);
    // The main frame started loading: its hops are tapped when the navigation
    // that started it was. The engine names the page still shown at this
    // moment, not the one being loaded, and a frame's navigation may be asked
    // between a tapped link's decision and its load's start. So the load is
    // the main frame's own navigation allowed since the last load started,
    // when there is one; otherwise (a script's or a form's, which the engine
    // does not tell from a frame's) the latest navigation asked about, and
    // untapped when a frame asked in between, the safe side.
    void mainFrameLoadStarted();
    // It committed or failed: nothing later is one of its hops.
    void mainFrameLoadEnded();
    bool mainFrameLoadTapped() const { return mainFrameLoadTapped_; }

private:
    struct Entry {
        std::string address;
        bool tapped;
    };
    // The latest few: what a page's frames ask in between is bounded, and an
    // address that fell out counts as not tapped, the safe side.
    std::deque<Entry> asked_;
    const Entry* latest(std::string_view address) const;
    bool mainFrameLoadTapped_ = false;
    std::optional<bool> allowedMainFrame_;  // tapped: the main frame's own navigation waiting to start
    bool newWindowLeft_ = false;
    bool leavingLeft_ = false;
};

}  // namespace tavrine::gtk
