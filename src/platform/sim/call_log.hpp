#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavrine::sim {

// The ordered record of every platform call the app made on the simulated
// device, one line each ("webView.loadRequest https://...").
class CallLog {
public:
    void record(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The lines that start with prefix, in order.
    std::vector<std::string> matching(std::string_view prefix) const {
        std::vector<std::string> out;
        for (auto& line : lines())
            if (line.starts_with(prefix)) out.push_back(line);
        return out;
    }
    std::size_t count(std::string_view prefix) const { return matching(prefix).size(); }
    // Index of the first line starting with prefix, or -1.
    long indexOf(std::string_view prefix) const {
        auto all = lines();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].starts_with(prefix)) return static_cast<long>(i);
        return -1;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace tavrine::sim
