#pragma once

#include <string>

namespace tavrine {

// The network layer's error domain and its code for a cancelled load.
inline constexpr const char* kNetworkErrorDomain = "NSURLErrorDomain";
inline constexpr long kCancelledErrorCode = -999;
inline constexpr long kTimedOutErrorCode = -1001;
inline constexpr long kUnsupportedUrlErrorCode = -1002;
inline constexpr long kCannotFindHostErrorCode = -1003;
inline constexpr long kCannotConnectErrorCode = -1004;
inline constexpr long kNotConnectedErrorCode = -1009;
inline constexpr long kFileDoesNotExistErrorCode = -1100;
inline constexpr long kDataLengthExceedsMaximumErrorCode = -1103;
inline constexpr long kSecureConnectionFailedErrorCode = -1200;
inline constexpr long kUnknownNetworkErrorCode = -1;
// The web engine's own refusals, with the engine's codes.
inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";

struct LoadError {
    std::string domain;
    long code = 0;
    friend bool operator==(const LoadError&, const LoadError&) = default;
};

}  // namespace tavrine
