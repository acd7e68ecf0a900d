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

// The nodes under the first node of this role (itself left out), as
// (role, name) pairs in tree order, or none when there is no such node.
std::optional<std::vector<std::pair<std::string, std::string>>> accessibleContentsOf(
    const std::vector<AccessibleNode>& tree, const std::string& role);

}  // namespace tavrine::engine
