#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "demo/walkthrough/page.hpp"
#include "platform/gtk/desktop_device.hpp"

namespace tavrine::demo {

// The launched app as the flows see it.
struct DemoApp {
    gtk::DesktopDevice& device;
    Page page;
    std::filesystem::path screenshots;
    std::filesystem::path exports;
};

// What went wrong in a flow, or none when it happened as a user would see it.
using FlowFailure = std::optional<std::string>;

struct Flow {
    const char* name;
    FlowFailure (*run)(DemoApp& app);
};

// The flows in the order the walkthrough runs them: each starts from the
// screen the one before left.
const std::vector<Flow>& demoFlows();

}  // namespace tavrine::demo
