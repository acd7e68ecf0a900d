#include "platform/gtk/rules/capture_requests.hpp"

#include <algorithm>

namespace tavrine::gtk {

void CaptureRequests::started(std::uint64_t token, Asker asker) {
    open_[token] = std::move(asker);
}

void CaptureRequests::settled(std::uint64_t token) {
    open_.erase(token);
}

std::vector<CaptureRequests::Asker> CaptureRequests::possibleAskers() const {
    std::vector<Asker> askers;
    for (const auto& [token, asker] : open_)
        if (std::find(askers.begin(), askers.end(), asker) == askers.end()) askers.push_back(asker);
    return askers;
}

void CaptureRequests::clear() {
    open_.clear();
}

}  // namespace tavrine::gtk
