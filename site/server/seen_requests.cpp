/*
 * Records requests and hands them out under one lock, and prints a request as method, address and
 * body.
 */
#include "server/seen_requests.hpp"

namespace tavrine::site {

std::ostream& operator<<(std::ostream& out, const SeenRequest& request) {
    out << request.method << ' ' << request.host << request.target;
    if (!request.body.empty()) out << ' ' << request.body;
    return out;
}

void SeenRequests::add(SeenRequest request) {
    std::lock_guard guard(lock_);
    requests_.push_back(std::move(request));
}

std::vector<SeenRequest> SeenRequests::list() const {
    std::lock_guard guard(lock_);
    // The copy is made while the guard is held, so the caller can walk it without the lock.
    return requests_;
}

void SeenRequests::forget() {
    std::lock_guard guard(lock_);
    requests_.clear();
}

}  // namespace tavrine::site
