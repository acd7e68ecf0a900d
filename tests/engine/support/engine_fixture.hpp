#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/gtk/desktop_device.hpp"
#include "server/site_server.hpp"

namespace tavrine::engine {

inline constexpr const char* kSiteHost = "app.tavrine.example";
inline constexpr const char* kCompanionHost = "media.tavrine.example";
inline constexpr const char* kForeignHost = "foreign.example";
// Inside the site's domain, and served by no one: an unreachable site.
inline constexpr const char* kDownHost = "down.tavrine.example";
// Other sites a real page meets: an embedded player, an ad network whose
// frames keep navigating, a link shortener.
inline constexpr const char* kPlayerHost = "player.example";
inline constexpr const char* kAdsHost = "ads.example";
inline constexpr const char* kShortHost = "short.example";
// Takes the connection and never answers: a host that hangs.
inline constexpr const char* kSilentHost = "silent.example";

// Runs the main context until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, double seconds = 30);
// Runs the main context for a while, for things that must NOT happen.
void settle(double seconds);
// Saves what a widget shows as a PNG.
bool screenshot(GtkWidget* widget, const std::filesystem::path& png);
// The folder of the test pages.
std::filesystem::path pagesFolder();
// Where tests leave what a person should look at (screenshots).
std::filesystem::path outputFolder();
std::string readFile(const std::filesystem::path& path);
// The names in a folder (none when it is not there).
std::set<std::string> namesIn(const std::filesystem::path& folder);

// A fresh folder, and the loopback site server as the only way out: it serves
// the site host, the companion host and the foreign hosts above, each from a
// folder of its own that every test starts as a copy of the test pages, and
// remembers every request that reached it. Device options
// keep the app's data inside the fresh folder.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    gtk::DeviceOptions deviceOptions() const;
    // Serves body at https://host/path from now on (path names a file: a
    // folder's page is "/x/index.html").
    void servePage(const std::string& host, const std::string& path, const std::string& body) const;

    std::filesystem::path folder;
    site::SiteServer* site = nullptr;

private:
    std::filesystem::path siteFolder_;
};

}  // namespace tavrine::engine
