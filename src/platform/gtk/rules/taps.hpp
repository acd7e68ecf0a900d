#pragma once

#include <deque>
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
class Taps {
public:
    // The engine asked about a navigation to this address.
    void navigationAsked(std::string address, bool tapped);
    // Whether the latest navigation asked about for this address was tapped.
    bool tapped(std::string_view address) const;

    // The main frame started loading: its hops are tapped when the navigation
    // that started it was. The engine names the page still shown at this
    // moment, not the one being loaded, so the load is taken to be the latest
    // navigation asked about; a frame's navigation asked in between makes it
    // untapped, the safe side.
    void mainFrameLoadStarted();
    // It committed or failed: nothing later is one of its hops.
    void mainFrameLoadEnded() { mainFrameLoadTapped_ = false; }
    bool mainFrameLoadTapped() const { return mainFrameLoadTapped_; }

private:
    struct Asked {
        std::string address;
        bool tapped;
    };
    // The latest few: what a page's frames ask in between is bounded, and an
    // address that fell out counts as not tapped, the safe side.
    std::deque<Asked> asked_;
    bool mainFrameLoadTapped_ = false;
};

}  // namespace tavrine::gtk
