/*
 * Maps lower-cased host names to folders, lowering names both when the table is filled and when it
 * is searched.
 */
#include "server/host_table.hpp"

#include <algorithm>
#include <cctype>

namespace tavrine::site {

std::string lowerCaseHost(std::string_view host) {
    std::string result(host);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

HostTable::HostTable(const std::map<std::string, std::filesystem::path>& hostRoots) {
    // emplace keeps the first entry when two names differ only in letter case.
    for (const auto& [host, root] : hostRoots) roots_.emplace(lowerCaseHost(host), root);
}

// The pointer leads into roots_, so it must not outlive the table.
const std::filesystem::path* HostTable::rootFor(std::string_view host) const {
    auto found = roots_.find(lowerCaseHost(host));
    return found == roots_.end() ? nullptr : &found->second;
}

std::vector<std::string> HostTable::hosts() const {
    std::vector<std::string> names;
    for (const auto& entry : roots_) names.push_back(entry.first);
    return names;
}

}  // namespace tavrine::site
