// Opening addresses outside the app through the desktop's default handlers:
// the recording desktop's handler claims "tavrinetest", nothing claims the
// other scheme. A launched handler gets the display's startup notification,
// which lets it come to the front.
#include "platform/gtk/gtk_services.hpp"
#include "support/desktop.hpp"
#include "support/engine_fixture.hpp"

namespace tavrine::engine {
namespace {

TEST(Opener, AnAddressGoesToItsSchemesHandlerWithAStartupIdAndAnUnclaimedOneIsRefused) {
    forgetLaunchedAddresses();
    auto queue = std::make_shared<gtk::GtkMainQueue>();
    gtk::GioOpener opener(queue);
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
}

}  // namespace
}  // namespace tavrine::engine
