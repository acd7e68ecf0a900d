// The messages between the web-process extension and the app: each arrives
// as it was sent, through bytes the app does not trust, and nothing else is
// taken for it.
#include <gtest/gtest.h>

#include "platform/gtk/wire/capture_report.hpp"
#include "platform/gtk/wire/extension_setup.hpp"
#include "platform/gtk/wire/link_click.hpp"
#include "platform/gtk/wire/page_channel.hpp"

namespace tavrine::gtk {
namespace {

// As the app receives a message: its serialised bytes, checked by nobody yet.
template <class Message>
GVariant* throughBytes(const Message& message) {
    // Sinking the packed value gives the autoptr a reference of its own to release; the byte copy
    // made next keeps what it needs by itself.
    g_autoptr(GVariant) sent = g_variant_ref_sink(message.pack());
    g_autoptr(GBytes) bytes = g_variant_get_data_as_bytes(sent);
    // The bytes carry no type, so it is supplied from the message. FALSE marks them as unverified,
    // which makes GLib check the data as it is read. The caller owns the returned reference.
    return g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(Message::kType), bytes, FALSE));
}

TEST(Wire, EveryMessageArrivesAsItWasSent) {
    g_autoptr(GVariant) page = throughBytes(wire::PageChannel{3});
    auto channel = wire::read<wire::PageChannel>(wire::PageChannel::kName, page);
    // A failed read gives an empty result, so the test has to stop here before dereferencing it.
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->descriptor, 3);

    // The token needs more than 32 bits, and its low bits are set too, so a narrowed or rounded
    // one would differ. The two flags have opposite values so that swapping them would show.
    g_autoptr(GVariant) capture =
        throughBytes(wire::CaptureReport{(1ull << 52) + 3, "https://player.example/e", false, true});
    auto report = wire::read<wire::CaptureReport>(wire::CaptureReport::kName, capture);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->token, (1ull << 52) + 3);
    EXPECT_EQ(report->frameAddress, "https://player.example/e");
    EXPECT_FALSE(report->mainFrame);
    EXPECT_TRUE(report->started);

    g_autoptr(GVariant) link = throughBytes(wire::LinkClick{"https://t.me/x", "_top", false, true});
    auto click = wire::read<wire::LinkClick>(wire::LinkClick::kName, link);
    ASSERT_TRUE(click);
    EXPECT_EQ(click->address, "https://t.me/x");
    EXPECT_EQ(click->target, "_top");
    EXPECT_FALSE(click->mainFrame);
    EXPECT_TRUE(click->trusted);
}

TEST(Wire, AMessageIsReadOnlyUnderItsOwnNameAndType) {
    g_autoptr(GVariant) link = throughBytes(wire::LinkClick{"https://t.me/x", "", true, true});
    EXPECT_FALSE(wire::read<wire::PageChannel>(wire::LinkClick::kName, link)) << "another message's name";
    // The value is a proper click here, so the name alone must make the read fail.
    EXPECT_FALSE(wire::read<wire::LinkClick>(wire::PageChannel::kName, link)) << "another message's type";
    // The name will be right, but this tuple has one boolean where a click carries two.
    g_autoptr(GVariant) older = g_variant_ref_sink(g_variant_new("(ssb)", "https://t.me/x", "", TRUE));
    EXPECT_FALSE(wire::read<wire::LinkClick>(wire::LinkClick::kName, older)) << "a click of another shape";
    EXPECT_FALSE(wire::read<wire::LinkClick>(wire::LinkClick::kName, nullptr));
    EXPECT_FALSE(wire::read<wire::LinkClick>(nullptr, link));
}

TEST(Wire, TheExtensionGetsTheHandlerNamesOrNone) {
    g_autoptr(GVariant) setup = g_variant_ref_sink(wire::ExtensionSetup{{"anime", "other"}}.pack());
    EXPECT_EQ(wire::ExtensionSetup::unpack(setup).handlerNames, (std::vector<std::string>{"anime", "other"}));
    // A lone string is not a list of names. Unpacking has no failure result, so a wrong type and a
    // null both come back as an empty list.
    g_autoptr(GVariant) wrong = g_variant_ref_sink(g_variant_new("(s)", "anime"));
    EXPECT_TRUE(wire::ExtensionSetup::unpack(wrong).handlerNames.empty());
    EXPECT_TRUE(wire::ExtensionSetup::unpack(nullptr).handlerNames.empty());
}

}  // namespace
}  // namespace tavrine::gtk
