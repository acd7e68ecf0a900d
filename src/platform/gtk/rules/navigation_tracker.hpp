#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrine::gtk {

// WebKitGTK 2.50 asks whether a navigation may go on, but not for which
// frame: the app must decide main-frame navigations (leave or stay) and
// never hand a sub-frame's address to the system. This class takes what the
// engine does tell, in the order it tells it, and says who decides what.
//
// Known for certain:
// - a load the app started is the main frame's;
// - a link clicked in the main frame and targeting it is the main frame's:
//   the web process reports each click before the engine asks about the
//   navigation it starts, so the report is for the very next question. A
//   click in a sub-frame never speaks for the main frame, whatever target it
//   reports: the frame's own listeners run after the report and may change
//   the link's target, so only the engine's own signals say where it went;
// - a new-window request has no frame;
// - a redirect hop whose address the view already shows is the main frame's
//   (the engine moves the view's address to the hop before asking);
// - a response or a provisional failure of the main frame says so.
// Ambiguous, and settled so:
// - every other navigation (a link to a named frame, a form, a script, a
//   history step, a meta refresh, in any frame, of any scheme) is let
//   through without the app. A sub-frame's then loads, as the app would
//   allow anyway; a
//   non-web scheme does nothing in a sub-frame. In the main frame, the web
//   process refuses, before its request leaves, every address the main
//   frame may not load (main_frame_rule.hpp); the failure that follows
//   names it, and the app decides it then as the main frame's: it leaves
//   the app. The main frame's own-site loads are put to the app at their
//   response (before anything of them shows). A history step restored from
//   the back-forward cache has no response: the app hears of it only
//   through its finished load.
// - a main-frame response or failure that matches no decision is decided by
//   the app from its own address, so nothing shows unless the app allowed
//   it, whatever the page did before.
class NavigationTracker {
public:
    enum class Verdict {
        askAsAppLoad,    // the app decides, as for the main frame, a load it started itself
        askAsMainFrame,  // the app decides, as for the main frame
        askAsNewWindow,  // the app decides, as for a new window
        letThrough,      // allowed without the app, see above
    };

    // The app loads an address itself (it will come back as a navigation).
    void appLoads(std::string address);
    // A link was clicked in some frame; target is its effective target, and
    // trusted says the user's own input made the click (not a script).
    void linkClicked(std::string address, bool inMainFrame, std::string_view target, bool trusted);
    // A navigation the engine asks about. mainFrameAddress is the view's address now.
    struct Navigation {
        std::string_view address;
        bool newWindow = false;
        bool redirect = false;
        bool linkClicked = false;  // the engine's navigation type says a link was followed
        std::string_view mainFrameAddress;
    };
    struct Answer {
        Verdict verdict = Verdict::letThrough;
        bool tappedLink = false;  // the user tapped a main-frame link to this address
    };
    Answer navigation(const Navigation& navigation);
    // What the app answered for a main-frame navigation.
    void decided(std::string address, bool allowed);

    // The main frame's response: the app's earlier answer for it, or none
    // when the app must be asked now.
    std::optional<bool> responseDecision(std::string_view address) const;

    // A provisional failure of the main frame.
    struct Failure {
        std::optional<std::string> ask;  // put this address to the app first, as the main frame's
        enum class Outcome {
            report,           // the app hears of the failure
            reportIfAllowed,  // the app hears of it unless it cancelled the address just asked
            swallow,          // the app cancelled this load itself: nothing more to say
        } outcome = Outcome::report;
    };
    Failure loadFailed(std::string_view failingAddress) const;

private:
    struct Click {
        std::string address;
        std::optional<bool> mainFrame;  // none: not known which frame it targets
        bool tapped = false;            // by the user, in the main frame
    };
    std::optional<std::string> appLoad_;
    std::optional<Click> click_;                 // the latest click, for the next question only
    std::optional<std::string> decidedAddress_;  // the main frame's latest decision
    bool decidedAllowed_ = false;
};

}  // namespace tavrine::gtk
