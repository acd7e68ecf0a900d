#pragma once

#include <libsoup/soup.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "server/g_ptr.hpp"

namespace tavrine::site::testing {

// What one request brought back: an answer, or the error that stopped it.
struct Reply {
    unsigned status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // names lower-cased
    GPtr<GTlsCertificate> peerCertificate;
    struct Failure {
        GQuark domain;
        int code;
        std::string message;
    };
    std::optional<Failure> error;

    std::string header(const std::string& name) const;
};

// A libsoup client that reaches the site the way the app will: through the
// proxy, trusting the site's certificate and nothing else, with a cookie jar.
class SiteClient {
public:
    SiteClient(const std::string& proxyUri, const std::string& certificatePem, const std::filesystem::path& scratch,
               unsigned timeoutSeconds = 5);

    Reply get(const std::string& url, const std::map<std::string, std::string>& headers = {});
    Reply post(const std::string& url, const std::string& contentType, const std::string& body);
    SoupSession* session() const { return session_.get(); }

private:
    GPtr<SoupSession> session_;
};

Reply replyOf(SoupMessage* message, GBytes* body, GError* error);

}  // namespace tavrine::site::testing
