/*
 * Keeps a lock-guarded map from host and path to a test endpoint; writing and lookup build their
 * keys the same way, so host case does not matter while path case does.
 */
#include "server/diversions.hpp"

#include <glib.h>

#include "server/g_ptr.hpp"

namespace tavrine::site {
namespace {

std::pair<std::string, std::string> key(std::string_view host, std::string_view path) {
    // The length is passed because a string_view need not end in NUL.
    GCharPtr lowered(g_ascii_strdown(host.data(), static_cast<gssize>(host.size())));
    return {lowered.get(), std::string(path)};
}

}  // namespace

void Diversions::divert(std::string_view host, std::string_view path, std::string_view endpoint) {
    std::lock_guard guard(lock_);
    if (endpoint.empty())
        endpoints_.erase(key(host, path));
    else
        endpoints_[key(host, path)] = endpoint;
}

std::optional<std::string> Diversions::endpointFor(std::string_view host, std::string_view path) const {
    std::lock_guard guard(lock_);
    auto found = endpoints_.find(key(host, path));
    if (found == endpoints_.end()) return std::nullopt;
    // Returned as a copy, so it stays valid when another thread changes the map after the unlock.
    return found->second;
}

}  // namespace tavrine::site
