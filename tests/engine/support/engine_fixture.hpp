#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/gtk/gtk_device.hpp"
#include "support/test_site.hpp"

namespace tavrine::engine {

inline constexpr const char* kSiteHost = "app.tavrine.example";
inline constexpr const char* kCompanionHost = "media.tavrine.example";
inline constexpr const char* kForeignHost = "foreign.example";

// Runs the main context until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, double seconds = 30);
// Runs the main context for a while, for things that must NOT happen.
void settle(double seconds);
// Saves what a widget shows as a PNG.
bool screenshot(GtkWidget* widget, const std::filesystem::path& png);
// The folder of the test pages.
std::filesystem::path pagesFolder();

// A fresh folder, the test site as the only way out, and device options that
// keep the app's data inside that folder.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    gtk::DeviceOptions deviceOptions() const;

    TestSite site;
    std::filesystem::path folder;
};

}  // namespace tavrine::engine
