#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/load_error.hpp"
#include "platform/url_request.hpp"

namespace tavrine {

struct UrlSessionResult {
    std::optional<std::string> body;  // none when nothing arrived
    int statusCode = 0;               // 0 when there was no HTTP response
    std::optional<LoadError> error;
};

// The shared URL session: one request, answered once, on a background thread
// (never the main thread). The request's time-out ends it with an error.
class UrlSession {
public:
    virtual ~UrlSession() = default;
    virtual void dataTask(const UrlRequest& request, std::function<void(UrlSessionResult)> completion) = 0;
};

}  // namespace tavrine
