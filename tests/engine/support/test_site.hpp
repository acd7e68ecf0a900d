#pragma once

#include <glib.h>
#include <libsoup/soup.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace tavrine::engine {

// A proxy on 127.0.0.1 that serves test pages for any host name it is given,
// on a thread of its own: plain HTTP directly, HTTPS through CONNECT with the
// test certificate (tests/engine/tls). Pages reach the web view under the
// site's own host names without touching DNS; hosts it does not know are
// dropped without an answer, as an unreachable server would be.
// Endpoints under /__test/ on every known host:
//   set-cookie?name=&value=   sets the cookie (host-only, path /)
//   echo-cookies              {"cookie": the request's Cookie header}
//   hang                      never answers
class TestSite {
public:
    TestSite();
    ~TestSite();

    std::string proxyUri() const;
    // The certificate the HTTPS hosts present (PEM).
    static std::string certificatePem();
    // Serves body at http://host/path.
    void page(const std::string& host, const std::string& path, const std::string& body,
              const std::string& contentType = "text/html; charset=utf-8");
    // Serves every file of folder under http://host/.
    void folder(const std::string& host, const std::string& folder);
    // Number of requests that reached a host (by host name).
    int requests(const std::string& host) const;

private:
    static void handle(SoupServer*, SoupServerMessage*, const char*, GHashTable*, gpointer self);
    void answer(SoupServerMessage* message);
    void tunnel(SoupServerMessage* message);
    bool knows(const std::string& host) const;

    GMainContext* context_;
    GMainLoop* loop_;
    SoupServer* server_ = nullptr;
    SoupServer* tlsServer_ = nullptr;  // serves the streams CONNECT opened
    GTlsCertificate* certificate_ = nullptr;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, std::pair<std::string, std::string>> pages_;  // "host/path" -> body, type
    std::map<std::string, int> requests_;
};

}  // namespace tavrine::engine
