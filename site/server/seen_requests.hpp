#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace tavrine::site {

// One request as it reached the server: a CONNECT names only the host it
// wants a tunnel to; a request inside a tunnel names its path and query.
struct SeenRequest {
    std::string host;    // lower-cased
    std::string method;  // "CONNECT", "GET", "POST", ...
    std::string target;  // path and query as sent; empty for CONNECT
    std::string body;
    friend bool operator==(const SeenRequest&, const SeenRequest&) = default;
};

// For test failures: "POST app.tavrine.example/path body".
std::ostream& operator<<(std::ostream& out, const SeenRequest& request);

// Every request that reached the server, in arrival order, so a test can
// prove what the app let out and what it kept back. Written on the server's
// thread and read from a test's, hence the lock.
class SeenRequests {
public:
    void add(SeenRequest request);
    std::vector<SeenRequest> list() const;
    void forget();

private:
    mutable std::mutex lock_;
    std::vector<SeenRequest> requests_;
};

}  // namespace tavrine::site
