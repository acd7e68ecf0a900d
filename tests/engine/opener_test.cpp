// Opening addresses outside the app through the desktop's default handlers:
// the recording desktop's handler claims "tavrinetest", nothing claims the
// other scheme. A launched handler gets the display's startup notification,
// which lets it come to the front.
#include <gdk/wayland/gdkwayland.h>

#include "platform/gtk/desktop_main_queue.hpp"
#include "platform/gtk/desktop_opener.hpp"
#include "support/desktop.hpp"
#include "support/engine_fixture.hpp"

namespace tavrine::engine {
namespace {

TEST(Opener, AnAddressGoesToItsSchemesHandlerWithAStartupIdAndAnUnclaimedOneIsRefused) {
    forgetLaunchedAddresses();
    auto queue = std::make_shared<gtk::DesktopMainQueue>();
    gtk::DesktopOpener opener(queue);
    std::optional<bool> claimed, unclaimed;
    opener.openURL(*Url::parse("tavrinetest://resolve?domain=anime"), {}, [&](bool ok) { claimed = ok; });
    opener.openURL(*Url::parse("nohandler-tavrine://x"), {}, [&](bool ok) { unclaimed = ok; });
    ASSERT_TRUE(waitFor([&] { return claimed && unclaimed; }));
    EXPECT_TRUE(*claimed);
    EXPECT_FALSE(*unclaimed);
    ASSERT_TRUE(waitFor([&] { return !launchedAddresses().empty(); }, 10));
    settle(0.3);
    EXPECT_EQ(launchedAddresses(), std::vector<std::string>{"tavrinetest://resolve?domain=anime"});
    auto startupIds = launchStartupIds();
    ASSERT_EQ(startupIds.size(), 1u);
    EXPECT_NE(startupIds.front(), "") << "the handler was launched without the display's launch context";
    // On Wayland the context is the compositor's xdg-activation token, not
    // an X startup notification id ("..._TIME<n>"). GLib 2.74 hands it over
    // in DESKTOP_STARTUP_ID only, which GTK and other toolkits read as well;
    // $XDG_ACTIVATION_TOKEN, where it goes, must say the same.
    if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) {
        EXPECT_EQ(startupIds.front().find("_TIME"), std::string::npos) << startupIds.front();
        auto tokens = launchActivationTokens();
        ASSERT_EQ(tokens.size(), 1u);
        EXPECT_TRUE(tokens.front().empty() || tokens.front() == startupIds.front()) << tokens.front();
    }
}

}  // namespace
}  // namespace tavrine::engine
