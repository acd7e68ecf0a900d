#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavrine::site {

// Addresses the server answers as one of its test endpoints instead of from
// their folder, so an address the app fixes in its code (the update manifest)
// can be made to misbehave too. Set from a test's thread while the server's
// thread reads it, hence the lock. Host names ignore letter case.
class Diversions {
public:
    // An empty endpoint ends the diversion of that address.
    void divert(std::string_view host, std::string_view path, std::string_view endpoint);
    // The endpoint a request for path on host is diverted to, if any.
    std::optional<std::string> endpointFor(std::string_view host, std::string_view path) const;

private:
    mutable std::mutex lock_;
    std::map<std::pair<std::string, std::string>, std::string> endpoints_;
};

}  // namespace tavrine::site
