#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrine::engine {

// One object of an accessible tree, as a screen reader gets it over the
// accessibility bus (AT-SPI): its role's name ("dialog", "push button",
// "label", "notification") and its accessible name.
struct AccessibleNode {
    int depth = 0;
    std::string role;
    std::string name;
    bool operator==(const AccessibleNode&) const = default;
};

// This process's accessible tree, read by another process (the app's main
// loop runs meanwhile, and answers it), depth first; none when it could not
// be read in time.
std::optional<std::vector<AccessibleNode>> readAccessibleTree(double seconds = 30);

// The name AT-SPI gives a role, as a screen reader gets it: the library's
// own, which changed over time (a button was a "push button" up to
// at-spi2-core 2.46, Debian 12's, and is a "button" in Debian 13's).
std::string pushButtonRole();
// The role of a dialog window ("dialog"), and of an alert dialog laid out
// inside a window of its own ("alert", as libadwaita 1.5's alerts are).
std::string dialogRole();
std::string alertRole();

// The nodes under the first node of this role (itself left out), as
// (role, name) pairs in tree order, or none when there is no such node.
std::optional<std::vector<std::pair<std::string, std::string>>> accessibleContentsOf(
    const std::vector<AccessibleNode>& tree, const std::string& role);

}  // namespace tavrine::engine
