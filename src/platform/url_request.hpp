#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/url.hpp"

namespace tavrine {

enum class CachePolicy { useProtocolCachePolicy = 0 };

struct UrlRequest {
    std::optional<Url> url;
    CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy;
    double timeoutSeconds = 60;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

}  // namespace tavrine
