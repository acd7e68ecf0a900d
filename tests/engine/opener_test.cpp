// Opening addresses outside the app through the desktop's default handlers,
// with a handler registered for this test in XDG folders of its own.
#include <sys/stat.h>

#include <fstream>

#include "platform/gtk/gtk_services.hpp"
#include "support/engine_fixture.hpp"

namespace tavrine::engine {
namespace {

TEST_F(EngineTest, AnAddressGoesToItsSchemesHandlerAndAnUnclaimedOneIsRefused) {
    // GIO reads these folders on its first look-up, which is this test's.
    auto data = folder / "xdg-data", config = folder / "xdg-config", out = folder / "opened.txt";
    std::filesystem::create_directories(data / "applications");
    std::filesystem::create_directories(config);
    auto script = folder / "handler.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out.string() << "'\n";
    ::chmod(script.c_str(), 0755);
    std::ofstream(data / "applications" / "tavrine-test-handler.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/tavrinetest;\n";
    std::ofstream(config / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/tavrinetest=tavrine-test-handler.desktop\n";
    g_setenv("XDG_DATA_HOME", data.c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
    g_setenv("XDG_DATA_DIRS", data.c_str(), TRUE);

    auto queue = std::make_shared<gtk::GtkMainQueue>();
    gtk::GioOpener opener(queue);
    std::optional<bool> claimed, unclaimed;
    opener.openURL(*Url::parse("tavrinetest://resolve?domain=anime"), {}, [&](bool ok) { claimed = ok; });
    opener.openURL(*Url::parse("nohandler-tavrine://x"), {}, [&](bool ok) { unclaimed = ok; });
    ASSERT_TRUE(waitFor([&] { return claimed && unclaimed; }));
    EXPECT_TRUE(*claimed);
    EXPECT_FALSE(*unclaimed);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(out) && std::filesystem::file_size(out) > 0; }, 10));
    std::ifstream opened(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(opened), {}), "tavrinetest://resolve?domain=anime");
}

}  // namespace
}  // namespace tavrine::engine
