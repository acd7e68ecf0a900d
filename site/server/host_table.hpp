#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavrine::site {

// A host name as DNS compares it: ASCII letters lower-cased.
std::string lowerCaseHost(std::string_view host);

// The served hosts and their folders. Host names are compared without regard
// to letter case, as DNS does.
class HostTable {
public:
    explicit HostTable(const std::map<std::string, std::filesystem::path>& hostRoots);

    // The folder of a served host, or null for any other host.
    const std::filesystem::path* rootFor(std::string_view host) const;
    // Every served host name, lower-cased.
    std::vector<std::string> hosts() const;

private:
    std::map<std::string, std::filesystem::path, std::less<>> roots_;
};

}  // namespace tavrine::site
