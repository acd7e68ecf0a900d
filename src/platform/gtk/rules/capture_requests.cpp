#include "platform/gtk/rules/capture_requests.hpp"

#include <algorithm>
#include <memory>
#include <utility>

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

namespace {

// The answers still to come for one request.
class Tally {
public:
    Tally(std::function<void(bool)> answer, std::size_t waiting) : answer_(std::move(answer)), waiting_(waiting) {}
    Tally(const Tally&) = delete;
    Tally& operator=(const Tally&) = delete;
    ~Tally() {
        if (waiting_ > 0) finish(false);
    }
    void reply(bool granted) {
        if (waiting_ == 0) return;
        granted_ = granted_ && granted;
        if (--waiting_ == 0) finish(granted_);
    }

private:
    void finish(bool granted) {
        waiting_ = 0;
        answer_(granted);
    }
    std::function<void(bool)> answer_;
    std::size_t waiting_;
    bool granted_ = true;
};

}  // namespace

void CaptureRequests::askEach(const std::function<void(const Asker&, Reply)>& ask,
                              std::function<void(bool granted)> answer) const {
    const auto askers = possibleAskers();
    if (askers.empty()) return answer(false);
    auto tally = std::make_shared<Tally>(std::move(answer), askers.size());
    for (const auto& asker : askers) {
        auto once = std::make_shared<bool>(false);
        ask(asker, [tally, once](bool granted) {
            if (!std::exchange(*once, true)) tally->reply(granted);
        });
    }
}

}  // namespace tavrine::gtk
