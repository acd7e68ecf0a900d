#pragma once

#include <optional>

#include "platform/load_error.hpp"

namespace tavrine::gtk {

// An error the engine or the network library reported, told apart by where it
// comes from. The adapters name the error domain; the codes are the
// libraries' own numbers (the adapters check at compile time that these
// match the headers).
struct EngineError {
    enum class Domain {
        webkitNetwork,  // WebKit's network errors
        webkitPolicy,   // WebKit refused the load itself
        webkitMedia,
        webkitDownload,
        io,        // GIO's I/O errors
        resolver,  // host name lookup
        tls,
        other,
    };
    Domain domain = Domain::other;
    int code = 0;
};

namespace error_code {
inline constexpr int kWebKitNetworkTransport = 300;
inline constexpr int kWebKitNetworkUnknownProtocol = 301;
inline constexpr int kWebKitNetworkCancelled = 302;
inline constexpr int kWebKitNetworkFileDoesNotExist = 303;
inline constexpr int kIoCancelled = 19;
inline constexpr int kIoTimedOut = 24;
inline constexpr int kIoHostUnreachable = 37;
inline constexpr int kIoNetworkUnreachable = 38;
inline constexpr int kIoConnectionRefused = 39;
inline constexpr int kIoProxyFailed = 40;
}  // namespace error_code

// A failed page load as the app reads it: network failures in the network
// error domain (cancellation -999), WebKit's own refusals in WebKit's domain
// with WebKit's codes. No error at all is an unknown network failure.
LoadError loadErrorOf(const std::optional<EngineError>& error);

// A failed request of the URL session (GIO's and the resolver's errors), or
// the time-out that ended it.
LoadError networkErrorOf(const EngineError& error, bool timedOut);

// Whether the engine ended the load because something cancelled it.
bool isCancellation(const std::optional<EngineError>& error);

}  // namespace tavrine::gtk
