#include "platform/gtk/rules/engine_error.hpp"

namespace tavrine::gtk {

using Domain = EngineError::Domain;
namespace code = error_code;

LoadError loadErrorOf(const std::optional<EngineError>& error) {
    if (!error) return {kNetworkErrorDomain, kUnknownNetworkErrorCode};
    switch (error->domain) {
        case Domain::webkitNetwork:
            switch (error->code) {
                case code::kWebKitNetworkCancelled:
                    return {kNetworkErrorDomain, kCancelledErrorCode};
                case code::kWebKitNetworkUnknownProtocol:
                    return {kNetworkErrorDomain, kUnsupportedUrlErrorCode};
                case code::kWebKitNetworkFileDoesNotExist:
                    return {kNetworkErrorDomain, kFileDoesNotExistErrorCode};
                case code::kWebKitNetworkTransport:
                    return {kNetworkErrorDomain, kCannotConnectErrorCode};
                default:
                    return {kNetworkErrorDomain, kUnknownNetworkErrorCode};
            }
        // WebKit's own refusals keep WebKit's domain and codes (a policy change
        // interrupting a load is 102 on every WebKit port).
        case Domain::webkitPolicy:
        case Domain::webkitMedia:
        case Domain::webkitDownload:
            return {kWebKitErrorDomain, error->code};
        case Domain::io:
        case Domain::resolver:
        case Domain::tls:
        case Domain::other:
            return networkErrorOf(*error, false);
    }
    return {kNetworkErrorDomain, kUnknownNetworkErrorCode};
}

LoadError networkErrorOf(const EngineError& error, bool timedOut) {
    if (timedOut) return {kNetworkErrorDomain, kTimedOutErrorCode};
    switch (error.domain) {
        case Domain::resolver:
            return {kNetworkErrorDomain, kCannotFindHostErrorCode};
        case Domain::tls:
            return {kNetworkErrorDomain, kSecureConnectionFailedErrorCode};
        case Domain::io:
            switch (error.code) {
                case code::kIoCancelled:
                    return {kNetworkErrorDomain, kCancelledErrorCode};
                case code::kIoTimedOut:
                    return {kNetworkErrorDomain, kTimedOutErrorCode};
                case code::kIoConnectionRefused:
                case code::kIoHostUnreachable:
                case code::kIoProxyFailed:
                    return {kNetworkErrorDomain, kCannotConnectErrorCode};
                case code::kIoNetworkUnreachable:
                    return {kNetworkErrorDomain, kNotConnectedErrorCode};
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return {kNetworkErrorDomain, kUnknownNetworkErrorCode};
}

bool isCancellation(const std::optional<EngineError>& error) {
    return error && error->domain == Domain::webkitNetwork && error->code == code::kWebKitNetworkCancelled;
}

}  // namespace tavrine::gtk
